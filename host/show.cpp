// The built-in show: the loader table, the table of layer functions and the
// scene script that names them by index.
#include "gfx/gfx.h"
#include "host/layers.h"
#include "host/show.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "text/text.h"

namespace {

// Layer functions by LayerId. Layers not built yet are stand-ins.
const LayerFn layer_table[] = {
    layer_terminal_backdrop,
    layer_incoming_transmission,
    layer_noise_overlay,
    layer_transmission_page_1,
    layer_transmission_page_2,
    layer_transmission_page_3,
    layer_transmission_page_4,
    layer_transmission_page_5,
    layer_transmission_ends,
    layer_logo_flash,
    layer_closing_scroll,
    draw_screenshot_panels,
    layer_earth_orbit,
    layer_earth_lookat,
    layer_earth_explosion,
    layer_furniture_drop,
    layer_rocket_launch,
    layer_silo_launch,
    layer_button_press,
    layer_backdrop_sky,
    layer_snowfall,
    layer_leaning_tower,
    layer_backdrop_warm,
    layer_frog_eyes,
    layer_map_route,
    draw_window_scene,
    draw_window_scene_rocket,
    draw_ornament_scene,
    draw_ring_tunnel,
    draw_snowfield_rocket,
    draw_snowfield_glow,
};
static_assert(sizeof layer_table / sizeof layer_table[0] == layer_id_count);

const char* const layer_names[] = {
    "layer_terminal_backdrop", "layer_incoming_transmission", "layer_noise_overlay",
    "layer_transmission_page_1", "layer_transmission_page_2", "layer_transmission_page_3",
    "layer_transmission_page_4", "layer_transmission_page_5", "layer_transmission_ends",
    "layer_logo_flash", "layer_closing_scroll", "draw_screenshot_panels",
    "layer_earth_orbit", "layer_earth_lookat", "layer_earth_explosion",
    "layer_furniture_drop", "layer_rocket_launch", "layer_silo_launch",
    "layer_button_press", "layer_backdrop_sky", "layer_snowfall", "layer_leaning_tower", "layer_backdrop_warm",
    "layer_frog_eyes", "layer_map_route", "draw_window_scene", "draw_window_scene_rocket",
    "draw_ornament_scene", "draw_ring_tunnel", "draw_snowfield_rocket", "draw_snowfield_glow",
};
static_assert(sizeof layer_names / sizeof layer_names[0] == layer_id_count);

// The loading phase runs these in order; the index is the number a failure shows.
const LoaderStep loader_steps[] = {
    load_motion_curves,   // 0: the 17 motion curves as floats
    init_chrome_envmap,   // 1: init_chrome_envmap: the grey sphere-map texture
    init_snowfield,       // 2: height map, pines, tree columns, ring list
    init_glow_and_silo,   // 3: init_glow_and_silo: glow sprite, ring-disk and silo-wall lists
    init_screen_images,   // 4: init_screen_images: the fifteen pictures as tile sets
    init_screenshot_textures,  // 5: the eight screenshot panels
    init_terminal_textures,  // 6: glyphs, scan bar, logo, name, page three
    init_noise_textures,     // 7: the two noise textures
    init_window_scene_textures,  // 8: window scene sprites, repeating snow tile
    init_earth,           // 9: planet mesh and textures, debris, sparks, halo
    init_ornament_scene,  // 10: fur textures, reflection map, ornaments
    init_scene_props,     // 11: init_scene_props: tower, eyeball, boxes, cylinders, snow layers
    init_exhaust_tables,  // 12: init_exhaust_tables: the rocket exhaust tables
};
constexpr uint32_t loader_step_count = sizeof loader_steps / sizeof loader_steps[0];
static_assert(loader_step_count == 13);

constexpr uint32_t at(uint32_t order, uint32_t row) { return order * 64 + row; }

// Scene script words: entry count, then per entry: start, layer count, layer
// ids, curve count, curve ids. The entry without layers ends the show.
const uint32_t script_words[] = {
    27,
    at(0, 0), 3, L_terminal_backdrop, L_incoming_transmission, L_noise_overlay, 0,
    at(1, 0), 3, L_terminal_backdrop, L_transmission_page_1, L_noise_overlay, 0,
    at(13, 0), 2, L_screenshot_panels, L_transmission_page_2, 0,
    at(18, 0), 3, L_terminal_backdrop, L_transmission_page_3, L_noise_overlay, 0,
    at(31, 0), 3, L_earth_orbit, L_furniture_drop, L_transmission_page_4, 0,
    at(34, 0), 1, L_button_press, 2, 2, 9,
    at(34, 32), 2, L_earth_orbit, L_rocket_launch, 4, 8, 10, 11, 12,
    at(36, 0), 1, L_silo_launch, 1, 13,
    at(36, 32), 1, L_ring_tunnel, 1, 16,
    at(38, 0), 2, L_backdrop_sky, L_snowfall, 0,
    at(42, 0), 2, L_backdrop_sky, L_window_scene, 1, 14,
    at(46, 0), 1, L_earth_lookat, 0,
    at(47, 0), 1, L_map_route, 1, 6,
    at(48, 0), 1, L_frog_eyes, 4, 3, 4, 5, 6,
    at(49, 0), 1, L_map_route, 1, 6,
    at(50, 0), 2, L_backdrop_sky, L_leaning_tower, 2, 7, 6,
    at(51, 0), 1, L_map_route, 1, 6,
    at(52, 0), 2, L_backdrop_sky, L_ornament_scene, 1, 6,
    at(54, 0), 1, L_map_route, 1, 6,
    at(55, 0), 2, L_backdrop_sky, L_snowfield_rocket, 1, 0,
    at(57, 0), 2, L_backdrop_sky, L_window_scene_rocket, 1, 15,
    at(59, 0), 2, L_backdrop_warm, L_snowfield_glow, 0,
    at(62, 0), 3, L_earth_explosion, L_logo_flash, L_closing_scroll, 0,
    at(74, 0), 3, L_terminal_backdrop, L_transmission_page_5, L_noise_overlay, 0,
    at(76, 0), 3, L_terminal_backdrop, L_transmission_ends, L_noise_overlay, 0,
    at(77, 0), 3, L_terminal_backdrop, L_transmission_ends, L_noise_overlay, 0,
    at(78, 60), 0,
};

}  // namespace

const char* layer_id_name(unsigned id) { return id < layer_id_count ? layer_names[id] : "?"; }

ShowContent builtin_show() {
    return {script_words,  sizeof script_words / sizeof script_words[0],
            layer_table,   layer_id_count,
            layer_names,   loader_steps,
            loader_step_count};
}
