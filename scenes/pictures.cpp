// Hand-drawn picture scenes in 2-D: the sky and warm backdrops, the hills with
// three layers of falling snow, the thumb pressing the button, and the leaning
// tower with the rocket flying past.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "assets/assets.h"
#include "core/curves.h"
#include "core/gentle.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

constexpr float two_pi = 6.2831855f;          // 2 pi as a float
constexpr float turns_per_radian = 0.15915494f;  // 1 / (2 pi)

// Phases of the three snow layers, radians in (0, 2 pi] once started; they run on
// from scene to scene (only the snowfall layer reads them).
float snow_phase[3] = {0, 0, 0};

struct SnowLayer {
    int image;      // screen image row: 128 or 256 pixel tiles of flakes
    float speed;    // radians of phase per second of frame time
    float wobble;   // sideways sway, in tiles
    float tiles_x;  // tiles across the screen (one texel a pixel)
    float tiles_y;  // tiles down the screen
};
constexpr SnowLayer snow_layers[3] = {
    {2, 1, 0.1f, 5, 3.75f},
    {3, 2, 0.05f, 2.5f, 1.875f},
    {4, 4, 0.025f, 2.5f, 1.875f},
};

int tower_first_ms = -1;  // time_ms of the tower scene's first frame

// Where the button, the plate's rim and the hand have visible pixels (screen images
// 11, 14 and 9); found on the button scene's first frame.
bool press_boxes_found = false;
PixelBox button_box, rim_box, hand_box;

// One screen-wide quad whose colour runs from top to bottom over rows 0..bottom.
void gradient_quad(const GLubyte* top, const GLubyte* low, float bottom) {
    begin_screen_2d();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    glColor4ubv(top);
    glVertex2f(0, 0);
    glVertex2f(screen_width, 0);
    glColor4ubv(low);
    glVertex2f(screen_width, bottom);
    glVertex2f(0, bottom);
    glEnd();
    glPopAttrib();
}

// A full-screen quad of repeating flakes: phase p moves it down by p / 2 pi tiles.
void draw_snow_sheet(GLuint texture, float phase, float wobble, float tiles_x, float tiles_y) {
    const float s0 = std::cos(phase) * wobble, v = phase * turns_per_radian;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, -v);
    glVertex2f(0, 0);
    glTexCoord2f(s0 + tiles_x, -v);
    glVertex2f(screen_width, 0);
    glTexCoord2f(s0 + tiles_x, tiles_y - v);
    glVertex2f(screen_width, screen_height);
    glTexCoord2f(s0, tiles_y - v);
    glVertex2f(0, screen_height);
    glEnd();
}

// The 2-D set-up of the picture layers with alpha blending and 2-D texturing on.
void begin_blended_pictures() {
    begin_screen_2d();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

float advance_snow_phase(float phase, float seconds) {
    phase += seconds;
    // One turn at a time, as long as that takes a few steps. A frame of many turns
    // would need a step per turn (and none at all ends once a turn is below the
    // float's resolution), so fmod brings it into (0, 2 pi] at once instead.
    if (phase > two_pi * 4) {
        phase = std::fmod(phase, two_pi);
        if (phase == 0) phase = two_pi;
    }
    while (phase > two_pi) phase -= two_pi;
    return phase;
}

int layer_backdrop_warm(int, int, int, int, int) {
    static const GLubyte top[4] = {160, 128, 96, 255}, low[4] = {255, 255, 192, 255};
    gradient_quad(top, low, 400);  // rows 400..479 stay as they are
    return 0;
}

int layer_backdrop_sky(int, int, int, int, int) {
    static const GLubyte top[4] = {103, 133, 179, 255}, low[4] = {179, 207, 229, 255};
    gradient_quad(top, low, screen_height);
    return 0;
}

int layer_snowfall(int, int, int, int, int frame_ms) {
    const float dt = float(frame_ms) * 0.001f;
    for (int k = 0; k < 3; ++k) snow_phase[k] = advance_snow_phase(snow_phase[k], dt * snow_layers[k].speed);
    begin_screen_2d();
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    draw_screen_image(1);  // the opaque hills: nothing under them shows, so no blending yet
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    skip_clear_texels();  // the flakes are sparse
    for (int k = 0; k < 3; ++k) {
        const SnowLayer& l = snow_layers[k];
        draw_snow_sheet(screen_image_tiles(l.image)[0], snow_phase[k], l.wobble, l.tiles_x, l.tiles_y);
    }
    glPopAttrib();
    return 0;
}

int layer_button_press(int, int, int, int time_ms, int frame_ms) {
    if (!press_boxes_found) {
        button_box = alpha_box(raw_image(12 + 11), 640, 480, 1, 255);
        rim_box = alpha_box(raw_image(12 + 14), 640, 480, 1, 255);
        hand_box = alpha_box(raw_image(12 + 9), 528, 290, 1, 255);
        press_boxes_found = true;
    }
    const CurvePoint thumb = *motion_curve_value(2), press = *motion_curve_value(9);
    begin_screen_2d();
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    draw_screen_image(10);  // the plate
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    skip_clear_texels();
    // The button sinks along the plate's slant: x pixels left, 1.2 x down.
    const float x = press.y - 240;
    glPushMatrix();
    glTranslatef(-x, 1.2f * x, 0);
    scissor_to_box(button_box, -x, 1.2f * x);
    draw_screen_image(11);
    glPopMatrix();
    scissor_to_box(rim_box, 0, 0);
    draw_screen_image(14);  // the plate's near rim hides the sunken part of the button
    glTranslatef(thumb.x, thumb.y - 290, 0);  // the curve holds the hand's lower-left corner
    scissor_to_box(hand_box, thumb.x, thumb.y - 290);
    draw_screen_image(9);
    end_scissor();
    glPopAttrib();
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_button_afterimage_ms);
    return 0;
}

int layer_leaning_tower(int, int, int, int time_ms, int frame_ms) {
    if (tower_first_ms < 0) {
        tower_first_ms = time_ms;
        set_scene_clock(time_ms);
        set_rocket_reflection(reflection_texture());
    }
    const CurvePoint lean = *motion_curve_value(7);
    begin_blended_pictures();
    // The 256 x 256 picture stands on a pivot 32 pixels below the screen and tilts
    // (x - 320) degrees with the curve.
    glTranslatef(320, 512, 0);
    glRotatef(lean.x - 320, 0, 0, 1);
    glColor4ub(255, 255, 255, 255);
    glBindTexture(GL_TEXTURE_2D, tower_texture());
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-128, -256);
    glTexCoord2f(1, 0);
    glVertex2f(128, -256);
    glTexCoord2f(1, 1);
    glVertex2f(128, 0);
    glTexCoord2f(0, 1);
    glVertex2f(-128, 0);
    glEnd();
    draw_rocket_crossing(time_ms);
    glPopAttrib();
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_tower_afterimage_ms);
    return 0;
}
