// Scene layers and the loader steps that prepare them.
//
//   init_screenshot_textures();                          // loading phase
//   draw_screenshot_panels(order, row, start, t, dt);    // each frame of its scene
#pragma once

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
