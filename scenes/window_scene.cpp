// The room seen from inside: snow falling past the window, the room picture laid
// over it with see-through panes, Santa walking on a motion curve; in the second
// visit he turns, steps between his two frames, and the rocket slides in beside him.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "assets/assets.h"
#include "core/curves.h"
#include "core/gentle.h"
#include "gfx/gfx.h"
#include "scenes/scenes.h"

namespace {

GLuint sprite_textures[2];          // Santa's two walking frames, 256 x 256 RGBA (raw images 9, 10)
const GLuint* snow_tiles = nullptr;  // screen image 2: 128 x 128 flakes, one tile, repeating
float walk_snow_phase = 0;          // radians, the window scene
float visit_snow_phase = 0;         // radians, the window scene with the rocket
int visit_first_ms = -1;            // time_ms of the rocket's visit's first frame
WindowSprite visit_sprite;          // the visit's sprite frame and rocket travel
PixelBox panes_box;                 // where the room picture lets the snow through

// Texture corners at the top-left, top-right, bottom-right and bottom-left of the sprite.
constexpr float facing_right[8] = {0, 0, 1, 0, 1, 1, 0, 1};
constexpr float facing_left[8] = {1, 0, 0, 0, 0, 1, 1, 1};

// Snow, room and sprite in the 2-D set-up; leaves the attributes pushed.
void draw_room(float snow_phase, int curve, GLuint sprite, const float* corners) {
    begin_screen_2d();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    // The 128-pixel flakes repeat 5 times across and 3.75 times down, one texel a
    // pixel, fall a tile per turn of the phase and sway 12.8 pixels either way.
    const float s0 = 0.1f * std::cos(snow_phase), t0 = -snow_phase * 0.15915494f;
    glBindTexture(GL_TEXTURE_2D, snow_tiles[0]);
    scissor_to_box(panes_box, 0, 0);  // the opaque room covers the rest
    skip_clear_texels();
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(0, 0);
    glTexCoord2f(s0 + 5, t0);
    glVertex2f(screen_width, 0);
    glTexCoord2f(s0 + 5, 3.75f + t0);
    glVertex2f(screen_width, screen_height);
    glTexCoord2f(s0, 3.75f + t0);
    glVertex2f(0, screen_height);
    glEnd();
    end_scissor();
    glDisable(GL_ALPHA_TEST);
    draw_screen_image(0);  // the room; snow shows only through the panes
    const CurvePoint at = *motion_curve_value(curve);
    glTranslatef(at.x - 320 + 224, at.y - 240 + 208, 0);  // top-left corner at (x - 96, y - 32)
    glBindTexture(GL_TEXTURE_2D, sprite);
    glBegin(GL_QUADS);
    glTexCoord2f(corners[0], corners[1]);
    glVertex2f(0, 0);
    glTexCoord2f(corners[2], corners[3]);
    glVertex2f(256, 0);
    glTexCoord2f(corners[4], corners[5]);
    glVertex2f(256, 256);
    glTexCoord2f(corners[6], corners[7]);
    glVertex2f(0, 256);
    glEnd();
}

}  // namespace

void step_window_sprite(WindowSprite& s, int order, int row, int frame_ms) {
    const bool late = order >= 58;
    if (row != s.last_row) {
        s.last_row = row;
        if (late && row % 8 == 0) s.frame ^= 1;
    }
    if (late) {
        s.travel -= 80 * (float(frame_ms) * 0.001f);
        if (s.travel < 0) s.travel = 0;
    }
}

int init_window_scene_textures() {
    snow_tiles = screen_image_tiles(2);
    panes_box = alpha_box(raw_image(12), 640, 480, 0, 254);
    glEnable(GL_TEXTURE_2D);
    glGenTextures(2, sprite_textures);
    for (int k = 0; k < 2; ++k) {
        glBindTexture(GL_TEXTURE_2D, sprite_textures[k]);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, raw_image(9 + k));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, snow_tiles[0]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    set_texture_sampling(GL_REPEAT, GL_NEAREST, GL_NEAREST);
    glDisable(GL_TEXTURE_2D);
    return 1;
}

int draw_window_scene(int, int, int, int, int frame_ms) {
    walk_snow_phase = advance_snow_phase(walk_snow_phase, float(frame_ms) * 0.001f);
    draw_room(walk_snow_phase, 14, sprite_textures[0], facing_right);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
    return 0;
}

int draw_window_scene_rocket(int order, int row, int, int time_ms, int frame_ms) {
    if (visit_first_ms < 0) {
        set_scene_clock(0);
        set_rocket_reflection(reflection_texture());
        visit_first_ms = time_ms;
    }
    visit_snow_phase = advance_snow_phase(visit_snow_phase, float(frame_ms) * 0.001f);
    step_window_sprite(visit_sprite, order, row, frame_ms);
    const bool late = order >= 58;
    draw_room(visit_snow_phase, 15, sprite_textures[visit_sprite.frame], late ? facing_left : facing_right);
    // The rocket waits outside the view to the upper left until order 58, then slides
    // in a quarter of a second to its place left of Santa.
    use_rocket_perspective(64.0f);
    const float travel = visit_sprite.travel;
    glTranslatef(-6 - travel, travel - 0.5f, -15);
    glRotatef(-90, 0, 1, 0);
    glRotatef(-45, 1, 0, 0);
    draw_rocket(0, 0, 0);
    glPopAttrib();
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_visit_afterimage_ms);
    return 0;
}
