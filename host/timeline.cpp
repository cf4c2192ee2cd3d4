// The built-in show as written: the loading phase's step list and the timeline.
// Everything else the host plays (the layer table, the script words, the warm-ups)
// is derived from these and the scene records (host/show.cpp).
#include "core/curves.h"
#include "gfx/gfx.h"
#include "host/show.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "text/text.h"

namespace {

// The loading phase runs these in order, one a frame; the index is the number a
// failure shows. Order matters where steps share state (see ARCHITECTURE.md):
// the snowfield's pines use the chrome sphere map, its tree columns continue the
// random sequence its height map left; the Earth's content continues the one the
// noise textures left; the scene props set up the screen images.
const LoaderStepRow loader_steps[] = {
    {load_motion_curves, "load_motion_curves"},                  // the 17 motion curves as floats
    {init_chrome_envmap, "init_chrome_envmap"},                  // the grey sphere-map texture
    {init_snowfield, "init_snowfield"},                          // height map, pines, tree columns, ring list
    {init_glow_and_silo, "init_glow_and_silo"},                  // glow sprite, ring-disk and silo-wall lists
    {init_screen_images, "init_screen_images"},                  // the fifteen pictures as tile sets
    {init_screenshot_textures, "init_screenshot_textures"},      // the eight screenshot panels
    {init_terminal_textures, "init_terminal_textures"},          // glyphs, scan bar, logo, name, page three
    {init_noise_textures, "init_noise_textures"},                // the two noise textures
    {init_window_scene_textures, "init_window_scene_textures"},  // window scene sprites, repeating snow tile
    {init_earth, "init_earth"},                                  // planet mesh and textures, debris, sparks, halo
    {init_ornament_scene, "init_ornament_scene"},                // fur textures, reflection map, ornaments
    {init_scene_props, "init_scene_props"},                      // tower, eyeball, boxes, cylinders, snow layers
    {init_exhaust_tables, "init_exhaust_tables"},                // the rocket exhaust tables
};

constexpr uint32_t at(int order, int row) { return song_position(order, row); }

// The show: each row from its start to the next row's, the last row (no layers) its end.
const TimelineRow timeline[] = {
    {at(0, 0), "incoming_transmission", {layer_terminal_backdrop, layer_incoming_transmission, layer_noise_overlay}, {}},
    {at(1, 0), "transmission_page_1", {layer_terminal_backdrop, layer_transmission_page_1, layer_noise_overlay}, {}},
    {at(13, 0), "screenshot_panels", {draw_screenshot_panels, layer_transmission_page_2}, {}},
    {at(18, 0), "transmission_page_3", {layer_terminal_backdrop, layer_transmission_page_3, layer_noise_overlay}, {}},
    {at(31, 0), "furniture_drop", {layer_earth_orbit, layer_furniture_drop, layer_transmission_page_4}, {}},
    {at(34, 0), "button_press", {layer_button_press}, {2, 9}},
    {at(34, 32), "rocket_launch", {layer_earth_orbit, layer_rocket_launch}, {8, 10, 11, 12}},
    {at(36, 0), "silo_launch", {layer_silo_launch}, {13}},
    {at(36, 32), "ring_tunnel", {draw_ring_tunnel}, {16}},
    {at(38, 0), "snowfall", {layer_backdrop_sky, layer_snowfall}, {}},
    {at(42, 0), "window_scene", {layer_backdrop_sky, draw_window_scene}, {14}},
    {at(46, 0), "earth_lookat", {layer_earth_lookat}, {}},
    {at(47, 0), "map_route_1", {layer_map_route}, {6}},
    {at(48, 0), "frog_eyes", {layer_frog_eyes}, {3, 4, 5, 6}},
    {at(49, 0), "map_route_2", {layer_map_route}, {6}},
    {at(50, 0), "leaning_tower", {layer_backdrop_sky, layer_leaning_tower}, {7, 6}},
    {at(51, 0), "map_route_3", {layer_map_route}, {6}},
    {at(52, 0), "ornament_scene", {layer_backdrop_sky, draw_ornament_scene}, {6}},
    {at(54, 0), "map_route_4", {layer_map_route}, {6}},
    {at(55, 0), "snowfield_rocket", {layer_backdrop_sky, draw_snowfield_rocket}, {0}},
    {at(57, 0), "window_scene_rocket", {layer_backdrop_sky, draw_window_scene_rocket}, {15}},
    {at(59, 0), "snowfield_glow", {layer_backdrop_warm, draw_snowfield_glow}, {}},
    {at(62, 0), "earth_explosion", {layer_earth_explosion, layer_logo_flash, layer_closing_scroll}, {}},
    {at(74, 0), "transmission_page_5", {layer_terminal_backdrop, layer_transmission_page_5, layer_noise_overlay}, {}},
    {at(76, 0), "transmission_ends", {layer_terminal_backdrop, layer_transmission_ends, layer_noise_overlay}, {}},
    // The same layers again: the change is invisible (they keep their own state).
    {at(77, 0), "transmission_ends_2", {layer_terminal_backdrop, layer_transmission_ends, layer_noise_overlay}, {}},
    {at(78, 60), "end", {}, {}},
};

}  // namespace

std::span<const TimelineRow> builtin_timeline() { return timeline; }
std::span<const LoaderStepRow> builtin_loader_steps() { return loader_steps; }
