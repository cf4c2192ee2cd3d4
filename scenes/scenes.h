// Scene layers and the loader steps that prepare them.
//
//   init_screenshot_textures();                          // loading phase
//   draw_screenshot_panels(order, row, start, t, dt);    // each frame of its scene
#pragma once
#include <cstdint>

#include "core/curves.h"

// ---- Screenshot panels: the mail reader under the second transmission page ----
// Loader step: uploads the two four-panel screenshots (raw images 1..8) as eight
// textures that live for the whole run, then draws them once into the back buffer
// (the loading phase clears it) so the driver builds their code while loading. Always 1.
int init_screenshot_textures();
// Layer: draws the message list for orders up to 15, the opened message from the
// first frame past order 15 on (it never switches back), over screen rows 40..424.
int draw_screenshot_panels(int order, int row, int scene_start, int time_ms, int frame_ms);

// ---- The rocket and the scene clock ------------------------------------------------
// A layer either flies the rocket (first frame: set_scene_clock(time_ms); later frames
// draw_rocket(time_ms, speed, offset)) or places it itself (first frame:
// set_scene_clock(0); every frame its own modelview, then draw_rocket(0, 0, 0)). Both set
// set_rocket_reflection(reflection_texture()) on their first frame.
void set_scene_clock(int time_ms);                 // origin = time_ms * 0.001 s
[[nodiscard]] double scene_seconds(int time_ms);   // time_ms * 0.001 - origin, in s
// -(scene_seconds(time_ms) * speed + offset): the rocket's z in its layer's frame, units.
[[nodiscard]] double rocket_depth(int time_ms, double speed, double offset);
void set_rocket_reflection(int texture);          // sphere-mapped onto the hull; -1 for none
[[nodiscard]] int reflection_texture();           // the ornament scene's reflection map (0 before it exists)
void set_reflection_map(int texture);             // written once by the ornament scene's loader step
// Draws the rocket at its place for time_ms (speed in units/s along -z from -offset,
// rolling 30 degrees/s) with its exhaust. Consumes 64 values of the random sequence.
// Leaves the modelview matrix as place_rocket left it; restores every attribute.
void draw_rocket(int time_ms, double speed, double offset);
void place_rocket(double t, double speed, double offset);  // translate (0, 0, -(t speed + offset)), roll t * 30 deg
void draw_rocket_hull();                          // lit mesh, reflection combined on texture unit 0
void draw_rocket_exhaust(double t);               // 32 jittered smoke sprites, 32 pulsing flame sprites
[[nodiscard]] int init_exhaust_tables();          // loader step 12: the flame and smoke tables; always 1

// ---- The launch: furniture over the Earth, the launch apparatus, the silo ----------
// Layer (over the Earth): the table and sofa pictures fall from 600 pixels above and
// settle at (220, 100) and (340, 4) after 5 s; drawn white, in their own colours.
int layer_furniture_drop(int order, int row, int scene_start, int time_ms, int frame_ms);
// Layer (over the Earth, curves 8, 10, 11, 12): the table, the chrome hatch and bolts,
// the splitting sofa, the sliding launcher with its ring wall and flaps, the rising silo.
int layer_rocket_launch(int order, int row, int scene_start, int time_ms, int frame_ms);
// Layer (curve 13): inside the silo the view closes on its axis and turns while the
// rocket climbs 2 units a second with its exhaust.
int layer_silo_launch(int order, int row, int scene_start, int time_ms, int frame_ms);
void draw_silo();   // dark chrome octagonal wall (y -128 .. 128, radius 128) and the pad's rings at y -18

// ---- Picture scenes: backdrops, snowfall, button press, leaning tower -------------------
// Layers in the 640 x 480 2-D set-up; each pushes and pops every attribute group.
int layer_backdrop_warm(int order, int row, int scene_start, int time_ms, int frame_ms);  // gradient, rows 0..399
int layer_backdrop_sky(int order, int row, int scene_start, int time_ms, int frame_ms);   // gradient, whole screen
// The hills (screen image 1) under three repeating flake layers (images 2, 3, 4) whose
// phases advance 1, 2 and 4 radians per second of frame time and run on across scenes.
int layer_snowfall(int order, int row, int scene_start, int time_ms, int frame_ms);
int layer_button_press(int order, int row, int scene_start, int time_ms, int frame_ms);   // curves 2 (hand), 9 (press)
int layer_leaning_tower(int order, int row, int scene_start, int time_ms, int frame_ms);  // curve 7 (tilt), rocket
// phase + seconds, brought back into (0, 2 pi] (2 pi as the float 6.2831855) by whole
// turns; exactly 2 pi stays. Any finite frame takes one call, however long.
[[nodiscard]] float advance_snow_phase(float phase, float seconds);

// ---- Frog scene -----------------------------------------------------------------------------
// The frog picture (screen image 12), eyebrows on curves 4 and 5, eyeballs turned by
// curve 3 (x - 320 degrees about y, y - 240 about x), then the rocket flying past.
int layer_frog_eyes(int order, int row, int scene_start, int time_ms, int frame_ms);
// The four eyebrow segments' end points in screen pixels (pairs: 0-1, 2-3 the stroke of
// curve 4, 4-5, 6-7 its mirror image on curve 5).
void frog_eyebrow_segments(CurvePoint c4, CurvePoint c5, CurvePoint out[8]);

// ---- Map route ------------------------------------------------------------------------------
// The journey as dashes on the 1024 x 512 map: every 200 ms of map time one dash from
// where the rocket was 100 ms into the period to where it is at its end.
constexpr int route_max_points = 1024;  // 512 dashes; a full route stops growing
struct RouteRecorder {
    int elapsed_ms = 0;                      // map time not yet turned into dashes
    CurvePoint dash_start = {320, 240};      // map pixels
    CurvePoint heading = {1, 0};             // unit length once the rocket has moved
    CurvePoint points[route_max_points] = {};  // dash k runs from point 2k to point 2k + 1
    int point_count = 0;                     // even, at most route_max_points
};
// Adds frame_ms of map time: up to 100 ms the dash start follows the rocket (map pixels);
// each full 200 ms appends a dash from it to the rocket. Never writes past the points.
void record_route(RouteRecorder& route, int frame_ms, CurvePoint rocket);
// Points the heading from the last recorded point (the dash start before any dash) to
// the rocket; keeps it when they coincide.
void update_route_heading(RouteRecorder& route, CurvePoint rocket);
// Curve 6 moves the rocket (map x = x + 192); the map scrolls to keep it at screen x 320.
int layer_map_route(int order, int row, int scene_start, int time_ms, int frame_ms);

// ---- Window scene ----------------------------------------------------------------------------
// Loader step 8: Santa's two frames (raw images 9, 10) as textures, the snow tile
// (screen image 2) set to repeat. Always 1.
[[nodiscard]] int init_window_scene_textures();
// Snow past the window, the room (screen image 0), Santa on curve 14.
int draw_window_scene(int order, int row, int scene_start, int time_ms, int frame_ms);
// The same on curve 15; from order 58 Santa faces left, steps between his frames every
// eighth row, and the rocket slides in beside him.
int draw_window_scene_rocket(int order, int row, int scene_start, int time_ms, int frame_ms);
struct WindowSprite {
    int last_row = -1;    // row of the previous frame
    int frame = 0;        // sprite frame shown, 0 or 1
    float travel = 20;    // rocket's distance from its resting place, units; 0 at rest
};
// From order 58: toggles the frame once when the row changes to a multiple of 8, and
// moves the travel down by 80 units/s of frame_ms, floored at 0.
void step_window_sprite(WindowSprite& sprite, int order, int row, int frame_ms);

// ---- Clipping boxes of the pictures ----------------------------------------------------------
// A box of picture pixels: columns x0 .. x1 - 1, rows y0 .. y1 - 1 (empty when x0 >= x1).
struct PixelBox { int x0, y0, x1, y1; };
// Bounds of the pixels of an RGBA picture (rows top first) whose alpha lies in low .. high.
[[nodiscard]] PixelBox alpha_box(const uint8_t* rgba, int width, int height, int low, int high);
// Limits drawing to box moved by (dx, dy) in 640 x 480 units, plus one unit each side,
// scaled to the viewport. The pixels drawn are the same with or without it.
void scissor_to_box(PixelBox box, float dx, float dy);
void end_scissor();                   // drawing reaches the whole viewport again
// Alpha test on (greater than 0): texels of alpha 0, which would blend to the pixel
// already there, are not drawn. The caller's attribute pop undoes it.
void skip_clear_texels();
void set_picture_clipping(bool on);   // on by default; off: no boxes, no alpha test (tests)
