// Scene layers and the loader steps that prepare them.
//
//   init_screenshot_textures();                          // loading phase
//   draw_screenshot_panels(order, row, start, t, dt);    // each frame of its scene
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <span>

#include "core/curves.h"
#include "core/types.h"

// ---- Gentle show ------------------------------------------------------------------
// Under gentle_mode() the layers whose pictures flash over large areas lay an
// afterimage over what they draw (blend_with_last_frame), which softens changes
// faster than about 1 / (2 pi tau). Each time constant is about the shortest that
// keeps its scene below the flash threshold with a margin (tools/flash/flashes.py).
constexpr float gentle_tunnel_afterimage_ms = 250.0f;     // the rings pass 12 times a second
constexpr float gentle_ornament_afterimage_ms = 75.0f;    // the heads spin
constexpr float gentle_snowfield_afterimage_ms = 100.0f;  // the near pines flick past
constexpr float gentle_launcher_afterimage_ms = 50.0f;    // the chrome slides in
constexpr float gentle_silo_afterimage_ms = 150.0f;       // the pad's rings, 11 times a second
constexpr float gentle_button_afterimage_ms = 50.0f;      // the striped sleeve jerks
constexpr float gentle_tower_afterimage_ms = 50.0f;       // the rows of arches sway
constexpr float gentle_visit_afterimage_ms = 50.0f;       // Santa's walking frames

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
// The rocket crossing the view from right to left, 25 units ahead at 128 units/s, in
// its own 60-degree perspective (the frog and tower scenes). Sets both matrices.
void draw_rocket_crossing(int time_ms);
// Depth test, back-face culling, colour material (ambient and diffuse) and smooth shading
// in a 45-degree 4:3 perspective from 1 to far_plane units; the modelview at identity.
void use_rocket_perspective(float far_plane);
void place_rocket(double t, double speed, double offset);  // translate (0, 0, -(t speed + offset)), roll t * 30 deg
// Lit mesh, reflection combined on texture unit 0. It lights itself (key, fill and
// ambient fixed to the eye, the layer's lights off), so call it inside an attribute
// push, as draw_rocket does; its client arrays are left as it found them.
void draw_rocket_hull();
// Key light of the next hull drawings: a direction toward the light in eye coordinates
// (3 floats; a layer passes its sun), or null for the rocket's own from the upper left.
void set_rocket_key_light(const float* eye_direction);
// Tone of the next hull drawings: factors on the metal's grey glow (emission, 0.33 grey)
// and on the key light's diffuse (both 1 by default) and whether the specular highlight
// follows the eye across flat faces (local viewer, off by default), and the strength of a
// lamp at the eye whose light fades with the square of the distance (0, none, by default);
// null for the default.
struct RocketHullTone {
    float sheen;
    float key_gain;
    bool local_viewer;
    float eye_lamp;
};
void set_rocket_hull_tone(const RocketHullTone* hull_tone);
// Exhaust sprites at least width screen units wide go through the sprite buffer (where
// wanted) until set back to 0, the default: direct.
void set_rocket_exhaust_buffered(float width);
// 32 jittered smoke sprites, 32 pulsing flame sprites, each faded as the eye nears it
// (billboard_eye_fade) and not sent once its alpha is 0; always 64 random values.
void draw_rocket_exhaust(double t);
// The rocket as draw_rocket(0, 0, 0) draws it at the current modelview, with reflection
// (a texture id or -1) on the hull for this drawing only and its smoke unjittered: no
// random draw (the loading phase's warm-ups). Restores every attribute.
void draw_rocket_still(int reflection);
[[nodiscard]] int init_exhaust_tables();          // loader step: the flame and smoke tables; always 1
// Draws every GL state combination of the soft sprites once (directly and through the
// sprite buffer), so no frame compiles them: fixed values, no random draws, every state
// (matrices and client arrays included) left as found. Needs the glow textures.
void warm_sprite_states();
// The same for the layers whose first frame would compile new combinations (the silo,
// the ring tunnel, the grey snowfield, the look-at's rocket): each draws its own view
// once with fixed values through the functions its layer draws with, the rocket still
// (no random draw). Run through warm_in_corner, after every loader step.
void warm_silo_states();        // the silo's view, the rocket on its pad
void warm_snowfield_states();   // the ring tunnel and the grey snowfield, each with the rocket; the glowing one
void warm_lookat_states();      // the look-at's rocket: reflection, hull tone, depth range 0 .. 0.5
// (scenes/scene_warm_ups.cpp) The same for the other scenes that draw new state:
void warm_earth_states();       // the look-at's rocket, the orbit's planet, the explosion's rocks
void warm_picture_states();     // the sky's gradient, the snowfall's hills, the alpha-tested button
void warm_frog_states();        // the lit, textured eyeballs
void warm_ornament_states();    // a lit stalk and a head
void warm_map_route_states();   // the map's rocket: lit by two lights, untextured
// Runs draw with every GL state saved, the depth buffer cleared and a scissor of a tenth
// of the screen each way (the driver builds the same code for a hundredth of the
// pixels), then puts every state back once the driver has drawn.
void warm_in_corner(WarmUp draw);
// Resolution of the sprite buffer (of the screen's, each way) for the fireball's halo.
constexpr float halo_sprite_scale = 0.25f;
// ... and for the wall of fire: its flames are soft glows, 11 to 20 buffer pixels across.
constexpr float fire_sprite_scale = 1.0f / 6.0f;

// ---- Snowfield and ring tunnel ---------------------------------------------------------
// One wrapping 256 x 256 height map streams under the two landscape layers: row slot j
// (k = j - 16) spans z = -4k (map row R + j) to -4k - 4 (row R + j + 1), one quad per
// column c = 0 .. 254 from x = c - 128 to c - 127, height h * 0.24705882 (0 .. 63) plus a
// lift, grey min(h + 128, 255).
//
//   init_snowfield();                                  // loader step
//   draw_snowfield_rocket(order, row, start, t, dt);   // the grey snowfield
//   draw_snowfield_glow(...);  draw_ring_tunnel(...);  // the glowing one, the tunnel
[[nodiscard]] int init_snowfield();  // map, pine texture, tree columns, ring list; 0 when the arena is full
int draw_snowfield_glow(int order, int row, int scene_start, int time_ms, int frame_ms);
int draw_snowfield_rocket(int order, int row, int scene_start, int time_ms, int frame_ms);
int draw_ring_tunnel(int order, int row, int scene_start, int time_ms, int frame_ms);
// The landscape's height map once init_snowfield has run (256 x 256 bytes, row-major,
// cell (c, r) at r * 256 + c; owned by the arena), null before.
[[nodiscard]] const uint8_t* landscape_height_map();

// One terrain corner as the vertex array holds it. The colour bytes are kept as the
// floats byte / 255 that GL makes of glColor4ub, so both forms light the same pixels.
struct TerrainCorner {
    float r, g, b, a;  // grey of the height, then the strip's alpha, 0 .. 1
    float x, y, z;     // units
};
constexpr int terrain_quads_per_row = 255;
constexpr int terrain_corners_per_row = terrain_quads_per_row * 4;
// Writes the 1020 corners of row slot `slot` for map row index `row_index`, in drawing
// order (per quad: front left, front right, back right, back left). map: 65 536 bytes.
void terrain_strip_corners(const uint8_t* map, int row_index, int slot, float lift, uint8_t alpha,
                           TerrainCorner* out);
// Draws rows * 1020 corners as GL_QUADS from one vertex array (client state restored).
void draw_terrain_corners(const TerrainCorner* corners, int rows);
// A soft edge standing on a strip's back edge: per quad of strip (1020 corners) a
// vertical quad from the back edge, opaque, up `height` units, transparent, in the
// back edge's grey; 1020 corners into out.
void ridge_fringe_corners(const TerrainCorner* strip, float height, TerrainCorner* out);
// One edge of a strip: lift (units) and alpha (0 .. 255).
struct TerrainEdge {
    float lift;
    uint8_t alpha;
};
// The same with the front edge (z = -4k) and the back edge (z = -4k - 4) lifted and faded
// apart, so consecutive strips meet without a step.
void terrain_strip_corners(const uint8_t* map, int row_index, int slot, TerrainEdge front_edge,
                           TerrainEdge back_edge, TerrainCorner* out);
// Far band of the glowing snowfield: lift (k - 32) * 2 - z * 0.5 of slot k + 16 and its
// alpha factor 1 - lift * 0.027777778.
[[nodiscard]] float far_band_lift(int k, float z_offset);
[[nodiscard]] float far_band_fade(float lift);
// The edge at z = -4k of the glowing snowfield: lift 0 and alpha 255 on the ground (k < 32),
// the far band's lift and fade (times 255) from k = 32 on. Strip k runs from edge k to edge k + 1.
[[nodiscard]] TerrainEdge far_band_edge(int k, float z_offset);
// Alpha of a far-band pine: the band's fade, thinned toward the far end (x (1 - lift / 60)),
// so a tree keeps alpha 1 where the band meets the ground and fades smoothly behind.
[[nodiscard]] float far_band_tree_alpha(float lift);
// Pines: one sprite of half-size pine_half_size units per map row, centred 4 units above
// the ground. Their fade near the eye: 1 while the sprite's square covers at most 1/16
// of the view (unclipped, from modelview m and projection p), 0 from a quarter on and at or
// behind the eye, a smoothstep of its side between, so no pine ever fills the view.
struct BillboardCorner;
constexpr float pine_half_size = 4.0f;
[[nodiscard]] float pine_view_fade(const float* m, const float* p, float x, float y, float z);
// Writes the pine centred at (x, y, z) with alpha a times its fade into out[0 .. 3] and
// returns 1, or writes nothing and returns 0 when it has faded out.
int pine_sprite_corners(const float* m, const float* p, float x, float y, float z, float a, BillboardCorner* out);

// Scrolling state of a layer: z offset in units and map row index 0 .. 255.
struct TerrainScroll {
    float z;
    int row;
};
// Toward the viewer at 512 units (128 rows) a second: z += 0.512 frame_ms; each time z
// reaches 4 it drops by 4 and the row index grows by one (255 wraps to 0).
void scroll_toward_viewer(TerrainScroll& scroll, int frame_ms);
// Away from the viewer at 256 units a second: z -= 0.256 frame_ms; each time z reaches
// -4 it rises by 4 and the row index drops by one (0 wraps to 255).
void scroll_away_from_viewer(TerrainScroll& scroll, int frame_ms);
// Tunnel rings: z += 0.384 frame_ms, kept below 32 by steps of 32.
void scroll_ring_tunnel(float& z, int frame_ms);
// Roll of the placed rocket: + 90 degrees a second, 360 taken off once when past 360.
void advance_roll(float& roll, int frame_ms);

// ---- Ornament scene ----------------------------------------------------------------------
//   init_ornament_scene();                          // loader step
//   draw_ornament_scene(order, row, start, t, dt);  // after the sky backdrop
constexpr int ornament_count = 8;
struct Ornament {
    double x, y, z;           // base position; y is also the rocket's trigger level
    double spin;              // radians, grows by the picture's step every frame
    double spin_phase;        // radians, -pi .. pi, added to spin
    int state;                // 0 calm, 1 struck (for good); selects the picture
    double sway_frequency;    // radians a second: 2.0923..., four times that when struck
    double sway_phase;        // radians, -pi .. pi
};
// Loader step: the calm and struck fur textures (the embedded picture is changed in
// place), the reflection map (handed to set_reflection_map) and the eight records.
// 0 on a GL error, a failed mip upload or no scratch memory.
[[nodiscard]] int init_ornament_scene();
void render_reflection_map(GLuint texture);  // mirror-ball sky: blue gradient, green glow, sun
int draw_ornament_scene(int order, int row, int scene_start, int time_ms, int frame_ms);
// The eight records in their start state; draws two random values each (sway phase, then spin phase).
void fill_ornaments();
// End of a frame: each spin grows by its picture's step; every ornament is struck once
// rocket_depth(time_ms, 1250/9, -500) is below its y.
void update_ornaments(int time_ms);
[[nodiscard]] const Ornament& ornament(int i);         // i in 0 .. 7
[[nodiscard]] GLuint ornament_picture_texture(int state);  // 0 calm, 1 struck
[[nodiscard]] float ornament_spin_step(int state);     // radians a frame: pi/128 calm, pi/4 struck
void set_ornament_camera();                            // 52.5 degree view looking up 26.25 degrees
void set_ornament_lights();                            // light 0's colours on, every other light off
void place_ornament(double seconds, int i);            // base, swaying +-2 degrees at playback seconds
void draw_ornament_stalk();                            // lit yellow-green stalk (mesh part 1)
void place_ornament_head(int i);                       // up the stalk, turned by spin, scaled 1.6
void draw_ornament_head(int i);                        // blended picture of its state (mesh part 0)
// ---- The planet renderer (lengths in metres; the sun lies along +x of the sun frame) ----
// A layer calls, each frame: projection and clear_to_black; its camera; push the
// modelview; orient_sunlight; set_planet_lights; draw_sun_glare; pop; draw_planet.
void clear_to_black();                        // clear colour (0, 0, 0, 0); colour and depth (mask on) buffers
// Turns the modelview into the sun frame: the year (one turn in 365.2422 days, phase
// year_phase turns), the 23.5-degree tilt and the day (one turn in 86 400 s). t in s.
void orient_sunlight(double t, double year_phase, double day_phase);
// Light 0 the sun along +x, lights 1-4 bluish fills 22.5 degrees around it, 5 and up off.
void set_planet_lights();
// Five flickering sun sprites where the sun's direction meets the far plane. When the
// sun lies in front of the viewer it takes 15 values of the random sequence, none
// otherwise. Leaves blending on, depth writes off, depth function GL_ALWAYS.
void draw_sun_glare();
// The planet mesh, lit day map then clouds added on the same front faces. t in s.
void draw_planet(double t);
// The vertices the planet's draw ranges (in order, contiguous) span: from the first
// range's first vertex, as many as reach the last range's end; {0, 0} for no range.
struct PlanetDrawRange;   // procgen/procgen.h
struct VertexSpan { int first, count; };
[[nodiscard]] VertexSpan planet_lock_span(const PlanetDrawRange* ranges, int range_count);
[[nodiscard]] int planet_pass_day(double t);     // binds the day map, blending off; 1
[[nodiscard]] int planet_pass_clouds(double t);  // binds the cloud map, added (ONE, ONE); 1

// ---- The Earth scenes (lengths in metres, R = 6 378 159.8 m) ----
struct HaloPoint;   // procgen/procgen.h
int layer_earth_orbit(int order, int row, int scene_start, int time_ms, int frame_ms);      // 31/0, 34/32: one flight
int layer_earth_lookat(int order, int row, int scene_start, int time_ms, int frame_ms);     // 46/0: Lapland, rocket
int layer_earth_explosion(int order, int row, int scene_start, int time_ms, int frame_ms);  // 62/0: fireball, debris
// 1 on the first call with a new scene_start: the Earth scenes' time origin becomes
// time_ms * 0.001 s; 0 otherwise.
[[nodiscard]] int is_new_scene(int scene_start, int time_ms);
[[nodiscard]] double earth_scene_seconds(int time_ms);   // time_ms * 0.001 - the origin
[[nodiscard]] double camera_rise_height(double t);       // camera y of camera_rise: -2.4R rising to -0.5R at 5 s
void camera_rise(double t);                // modelview: the planet rising from below, north up
// Degrees the globe has turned eastward about its pole t s into the orbit flight (0 at t = 0).
[[nodiscard]] double orbit_earth_turn(double t);
void camera_look_at_home();                // modelview: from 3R above 70 N 90 E toward Lapland
void camera_spin(double t);                // modelview: 3R away, 20 degrees/s about a tilted axis
void place_on_surface(double a, double b);  // origin to the surface point (a, b) degrees, +z up
void detonate_planet(double t, double dt);  // the planet until 4 s, then fireball, debris, sparks
void set_fire_light();                     // light 5: a red point light at the planet's centre
void draw_debris();                        // the 60 pieces, then the 128 sparks
void draw_burning_debris();                // draw_debris lit by the sun and the fire light, untextured
void move_debris(double dt);               // positions and angles forward by dt seconds
void draw_fireball(double t);              // the halo sphere swelling from home; nothing at t <= 0
// Glow sprites at the halo points of bands (sum of ring_points), sized point size x factor,
// without depth test: while detonate_planet draws the planet, each sprite is faded by how
// far the planet hides it (a soft edge instead of a depth test's hard cut).
void draw_halo(const HaloPoint* points, int bands, double size_factor, float r, float g, float b, float a);
[[nodiscard]] double fireball_depth(double t);  // u (0.19 - 0.01 u), u = t clamped to 0 .. 9.5; in R
[[nodiscard]] double fireball_scale(double t);  // t (0.008 t + 0.2); the fireball's radius in R

// ---- The launch: furniture over the Earth, the launch apparatus, the silo ----------
// Layer (over the Earth): the table and sofa pictures fall from 600 pixels above and
// settle at (220, 100) and (340, 4) after 5 s; drawn white, in their own colours.
int layer_furniture_drop(int order, int row, int scene_start, int time_ms, int frame_ms);
// Layer (over the Earth, curves 8, 10, 11, 12): the table, the chrome hatch and bolts,
// the splitting sofa, the sliding launcher with its ring wall and flaps, the rising silo.
int layer_rocket_launch(int order, int row, int scene_start, int time_ms, int frame_ms);
// Degrees the launcher rocks about the view axis `seconds` into its scene: 0 at 0, a
// slow sine of 1.5 degrees either way.
[[nodiscard]] float launcher_sway(float seconds);
// Layer (curve 13): inside the silo the view closes on its axis and turns while the
// rocket lifts off the pad (2 t + 2 t^2 units after t s) with its exhaust.
int layer_silo_launch(int order, int row, int scene_start, int time_ms, int frame_ms);
// One flap of the launcher: a grid of flap_cells x flap_cells quads (GL_QUADS order) in
// the plane x = 6, height by width units (side 0 at z 0 .. width, side 1 at -width .. 0),
// facing -x. Its normals tilt outward toward its edges like a shallow dome, so the
// sphere-mapped chrome sweeps across it instead of reading as one texel.
constexpr int flap_cells = 4;
constexpr int flap_vertex_count = flap_cells * flap_cells * 4;
struct FlapVertex { float nx, ny, nz, x, y, z; };
void launcher_flap_quads(float height, float width, int side, FlapVertex* out);   // out: flap_vertex_count
// The octagonal wall (y -128 .. 128, radius 128) seen from inside: chrome panels with dark
// seams, lit warmly from the pad's floodlights and fading upward; the pad's rings at y -18.
void draw_silo();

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
// The eyeballs' view: smooth-shaded, culled, the 60-degree perspective, lit from the
// viewer by light 1, moved to the frog's face, textured. Inside the caller's attribute push.
void begin_frog_eyes_view();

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
// Turns the heading toward the route ahead, ahead - now (map pixels), once that is at
// least route_heading_min_px long (else the heading stays): at once on a scene's first
// frame, later by 1 - exp(-frame_ms / route_turn_ms) of the angle between, the short way.
constexpr float route_heading_min_px = 0.5f;
constexpr float route_turn_ms = 60.0f;
void steer_route_heading(RouteRecorder& route, CurvePoint now, CurvePoint ahead, int frame_ms, bool first_frame);
// The heading the map rocket was last drawn with (unit length, map axes, y down).
[[nodiscard]] CurvePoint map_rocket_heading();
// Curve 6 moves the rocket (map x = x + 192); the map scrolls to keep it at screen x 320.
// The rocket, lit from the upper left and drawn in four sub-pixel samples for a smooth
// outline, points along the next 200 ms of its route.
int layer_map_route(int order, int row, int scene_start, int time_ms, int frame_ms);

// ---- Window scene ----------------------------------------------------------------------------
// Loader step: Santa's two frames (raw images 9, 10) as textures, the snow tile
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

// ---- The records of the show (scenes/records.cpp) --------------------------------------------
// Content several scenes share: no layers, the loader steps that build it, a warm-up.
extern const SceneRecord motion_curve_content, chrome_content, glow_and_silo_content, screen_image_content,
    scene_prop_content, rocket_content, afterimage_content;
// The scenes: their layers, the steps they build with, the shared content they draw.
extern const SceneRecord terminal_scenes, closing_scenes, screenshot_scene, earth_scenes, launch_scenes,
    picture_scenes, frog_scene, map_route_scene, window_scenes, ornament_scene, snowfield_scenes;
// Every record in the order of the layer table (shared content first); lives all run.
[[nodiscard]] std::span<const SceneRecord* const> show_records();
