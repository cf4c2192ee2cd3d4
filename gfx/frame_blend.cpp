// Afterimage of the back buffer: each call mixes the picture drawn so far with the
// mixed picture of the call before, a first-order low-pass over time, so a pattern
// that sweeps across the screen faster than the eye follows it turns into a soft
// glow instead of a flicker.
//
// The mix is kept at 16 bits a channel in an off-screen target. Kept at 8 bits, the
// difference between the mix and a still picture stops shrinking once a frame's
// share of it rounds to less than half a level (below 0.5 / a levels, 6 levels at
// a = 0.08): ghosts, bands and stair-steps stay for good. At 16 bits the same stall
// lies below a fortieth of a level, so the mix reaches the picture within rounding
// after a few time constants. Where the driver makes no such target the mix falls
// back to the 8-bit back buffer.
#include <cmath>

#include "gfx/gfx.h"
#include "glext/glext.h"

namespace {

GLuint picture = 0;                // 8 bits: the picture just drawn (8-bit fallback: the last mix)
GLuint mix_copy = 0;               // 16 bits: the mix, copied out of the target to be drawn
GLuint mix_framebuffer = 0;        // the target: one 16-bit colour renderbuffer that keeps the mix
GLuint mix_renderbuffer = 0;
bool mix_target = false;           // the target is complete; false: the 8-bit fallback
int texture_w = 0, texture_h = 0;  // texture size (powers of two)
int picture_w = 0, picture_h = 0;  // the viewport they hold, lower-left origin
bool have_picture = false;
int last_time_ms = 0;              // of the call that kept the picture

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

GLint bound_framebuffer() {
    GLint bound = 0;
    if (mix_target) glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    return bound;
}

void make_texture(GLuint* texture, GLint internal_format, GLenum format) {
    if (!*texture) glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, texture_w, texture_h, 0, format, GL_UNSIGNED_BYTE, nullptr);
    set_texture_sampling(GL_CLAMP, GL_NEAREST, GL_NEAREST);
}

// (Re)makes the textures and the target for a w x h viewport; the target only where the
// driver offers framebuffer objects and completes a 16-bit one.
void fit(int w, int h) {
    if (w == picture_w && h == picture_h) return;
    picture_w = w;
    picture_h = h;
    texture_w = power_of_two_at_least(w);
    texture_h = power_of_two_at_least(h);
    make_texture(&picture, GL_RGB8, GL_RGB);   // copies of a back buffer that may have no alpha
    mix_target = false;
    if (!gl_has_extension("GL_EXT_framebuffer_object")) return;
    GLint outer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &outer);
    make_texture(&mix_copy, GL_RGBA16, GL_RGBA);
    if (!mix_framebuffer) glGenFramebuffersEXT(1, &mix_framebuffer);
    if (!mix_renderbuffer) glGenRenderbuffersEXT(1, &mix_renderbuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mix_renderbuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA16, w, h);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mix_framebuffer);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 mix_renderbuffer);
    mix_target = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer));
    while (glGetError() != GL_NO_ERROR) {}   // a format the driver refused: the fallback
}

// Copies the viewport of the bound framebuffer into texture (lower-left origin).
void copy_viewport(GLuint texture, const GLint* viewport) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], picture_w, picture_h);
}

// texture over the viewport; with weight below 1 blended over what is there
// (texture * weight + there * (1 - weight)), else replacing it.
void draw_texture(GLuint texture, float weight) {
    push_pixel_space(picture_w, picture_h);   // lower-left origin, as the copy
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (weight < 1.0f) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glColor4f(1.0f, 1.0f, 1.0f, weight);
    const float s = float(picture_w) / float(texture_w), t = float(picture_h) / float(texture_h);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(0, 0);
    glTexCoord2f(s, 0); glVertex2f(float(picture_w), 0);
    glTexCoord2f(s, t); glVertex2f(float(picture_w), float(picture_h));
    glTexCoord2f(0, t); glVertex2f(0, float(picture_h));
    glEnd();
    pop_pixel_space();
}

// The picture in the viewport goes into the target with weight new_weight (1: it
// replaces the mix), and the mix comes back into the viewport. warm: first blends once
// more, to prepare the blended drawing state.
void mix_in_target(const GLint* viewport, float new_weight, bool warm) {
    const GLint outer = bound_framebuffer();
    glReadBuffer(outer ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
    copy_viewport(picture, viewport);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mix_framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glViewport(0, 0, picture_w, picture_h);
    if (warm) draw_texture(picture, 0.5f);
    draw_texture(picture, new_weight);
    const GLint whole[4] = {0, 0, picture_w, picture_h};
    copy_viewport(mix_copy, whole);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    draw_texture(mix_copy, 1.0f);
}

}  // namespace

void blend_with_last_frame(int time_ms, int frame_ms, float time_constant_ms) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const bool follows = have_picture && time_ms - frame_ms == last_time_ms && viewport[2] == picture_w &&
                         viewport[3] == picture_h;
    fit(viewport[2], viewport[3]);
    // The mix keeps weight e^(-dt / tau) of the picture before, for any frame rate.
    const float kept = follows ? std::exp(-float(frame_ms) / time_constant_ms) : 0.0f;
    if (mix_target) {
        mix_in_target(viewport, 1.0f - kept, false);
    } else {
        glReadBuffer(GL_BACK);
        if (follows) draw_texture(picture, kept);
        copy_viewport(picture, viewport);
    }
    have_picture = true;
    last_time_ms = time_ms;
    glPopAttrib();
}

void warm_frame_blend() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    fit(viewport[2], viewport[3]);
    if (mix_target) {
        mix_in_target(viewport, 1.0f, true);
    } else {
        glReadBuffer(GL_BACK);
        copy_viewport(picture, viewport);
        draw_texture(picture, 0.0f);
    }
    have_picture = false;
    glPopAttrib();
}

void release_frame_blend() {
    if (picture) glDeleteTextures(1, &picture);
    if (mix_copy) glDeleteTextures(1, &mix_copy);
    if (mix_framebuffer) glDeleteFramebuffersEXT(1, &mix_framebuffer);
    if (mix_renderbuffer) glDeleteRenderbuffersEXT(1, &mix_renderbuffer);
    picture = mix_copy = mix_framebuffer = mix_renderbuffer = 0;
    mix_target = false;
    picture_w = picture_h = 0;
    have_picture = false;
}
