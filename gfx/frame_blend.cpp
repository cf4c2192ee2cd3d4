// Afterimage of the back buffer: each call mixes the picture drawn so far with the
// mixed picture of the call before, a first-order low-pass over time, so a pattern
// that sweeps across the screen faster than the eye follows it turns into a soft
// glow instead of a flicker. The mixed picture is kept in one texture.
#include <cmath>

#include "gfx/gfx.h"

namespace {

GLuint history = 0;             // the last mixed picture, lower-left origin
int history_w = 0, history_h = 0;  // texture size (powers of two)
int picture_w = 0, picture_h = 0;  // the viewport it holds
bool have_picture = false;
int last_time_ms = 0;              // of the call that kept the picture

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// Copies the viewport into the history texture, (re)made to fit it.
void keep_picture(const GLint* viewport) {
    if (!history) glGenTextures(1, &history);
    glBindTexture(GL_TEXTURE_2D, history);
    if (viewport[2] != picture_w || viewport[3] != picture_h) {
        picture_w = viewport[2];
        picture_h = viewport[3];
        history_w = power_of_two_at_least(picture_w);
        history_h = power_of_two_at_least(picture_h);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, history_w, history_h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        set_texture_sampling(GL_CLAMP, GL_NEAREST, GL_NEAREST);
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], picture_w, picture_h);
}

}  // namespace

namespace {

// The kept picture over the viewport with weight kept, blended over what is drawn.
void draw_history(float kept) {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, picture_w, 0, picture_h, -1, 1);   // lower-left origin, as the copy
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, history);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, kept);
    const float s = float(picture_w) / float(history_w), t = float(picture_h) / float(history_h);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(0, 0);
    glTexCoord2f(s, 0); glVertex2f(float(picture_w), 0);
    glTexCoord2f(s, t); glVertex2f(float(picture_w), float(picture_h));
    glTexCoord2f(0, t); glVertex2f(0, float(picture_h));
    glEnd();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

void blend_with_last_frame(int time_ms, int frame_ms, float time_constant_ms) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glReadBuffer(GL_BACK);
    const bool follows = have_picture && time_ms - frame_ms == last_time_ms;
    if (follows && viewport[2] == picture_w && viewport[3] == picture_h) {
        // The new picture keeps weight a of the mix: a = 1 - e^(-dt / tau) for any frame rate.
        draw_history(std::exp(-float(frame_ms) / time_constant_ms));
    }
    keep_picture(viewport);
    have_picture = true;
    last_time_ms = time_ms;
    glPopAttrib();
}

void warm_frame_blend() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glReadBuffer(GL_BACK);
    keep_picture(viewport);
    draw_history(0.0f);
    have_picture = false;
    glPopAttrib();
}

void release_frame_blend() {
    if (history) glDeleteTextures(1, &history);
    history = 0;
    picture_w = picture_h = 0;
    have_picture = false;
}
