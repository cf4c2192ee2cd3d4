// The records of the show's scenes and of the content several scenes share. The
// host derives its tables from them: the layer table is the records' layers in the
// order of show_records(), so a layer's number in the script words is its place there;
// the warm-up table is their warm-ups in the same order.
#include <GL/gl.h>

#include "core/curves.h"
#include "core/gentle.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "text/text.h"

namespace {

// The views whose first frame would compile new GL state, each drawn in the corner
// of the screen (see warm_in_corner).
void warm_silo_view() { warm_in_corner(warm_silo_states); }
// A record stores its warm-up as a function without arguments, while warm_in_corner has to be told
// which states to draw. Each of these wrappers ties one state function to it.
void warm_snowfield_view() { warm_in_corner(warm_snowfield_states); }
void warm_earth_view() { warm_in_corner(warm_earth_states); }
void warm_picture_view() { warm_in_corner(warm_picture_states); }
void warm_frog_view() { warm_in_corner(warm_frog_states); }
void warm_ornament_view() { warm_in_corner(warm_ornament_states); }
void warm_map_route_view() { warm_in_corner(warm_map_route_states); }
// Only the calmer show lays an afterimage: over smooth-shaded layers and flat-shaded
// ones (the launcher).
void flat_frame_blend() {
    // GL applies the shade model to what is drawn afterwards, so flat shading must be set before
    // the blend is drawn for the flat-shaded combination to be met here.
    glShadeModel(GL_FLAT);
    warm_frame_blend();
}
void warm_afterimage() {
    // The mode is read when the warm-up runs, so it has to be settled by then. If it is switched
    // on later, these states are first met in a shown frame.
    if (!gentle_mode()) return;
    // This pass sets no shade model itself and draws with the one in force; only the pass after it
    // asks for flat shading.
    warm_in_corner(warm_frame_blend);
    warm_in_corner(flat_frame_blend);
}

// ---- Content shared by several scenes ----
const LoaderStep motion_curve_steps[] = {load_motion_curves};
const LoaderStep chrome_steps[] = {init_chrome_envmap};
const LoaderStep glow_and_silo_steps[] = {init_glow_and_silo};
const LoaderStep screen_image_steps[] = {init_screen_images};
const LoaderStep scene_prop_steps[] = {init_scene_props};
// Only the address is taken, so the list can name a record that is defined further down.
// snowfield_uses names the props but not the screen images, and reaches them only through this
// entry.
const SceneRecord* const scene_prop_uses[] = {&screen_image_content};   // the props set up screen images
// The exhaust tables, and the ornament scene's reflection map on the hull.
const LoaderStep rocket_steps[] = {init_exhaust_tables, init_ornament_scene};
// Several scenes, the pictures and the frog among them, list the rocket but not the glow and silo
// content. They depend on this entry to bring it in.
const SceneRecord* const rocket_uses[] = {&glow_and_silo_content};

// ---- Scenes ----
const LayerRecord terminal_layers[] = {
    {layer_terminal_backdrop, "layer_terminal_backdrop", 0.0f},
    {layer_incoming_transmission, "layer_incoming_transmission", 0.0f},
    {layer_noise_overlay, "layer_noise_overlay", 0.0f},
    {layer_transmission_page_1, "layer_transmission_page_1", 0.0f},
    {layer_transmission_page_2, "layer_transmission_page_2", 0.0f},
    {layer_transmission_page_3, "layer_transmission_page_3", 0.0f},
    {layer_transmission_page_4, "layer_transmission_page_4", 0.0f},
    {layer_transmission_page_5, "layer_transmission_page_5", 0.0f},
    {layer_transmission_ends, "layer_transmission_ends", 0.0f},
};
const LoaderStep terminal_steps[] = {init_terminal_textures, init_noise_textures};

// The shared records add no layers and the terminal scenes fill places 0 to 8, so layer_logo_flash
// has place 9 and layer_closing_scroll place 10. A layer inserted here would shift the number of
// every layer in the records after this one.
const LayerRecord closing_layers[] = {
    {layer_logo_flash, "layer_logo_flash", 0.0f},
    {layer_closing_scroll, "layer_closing_scroll", 0.0f},
};
// terminal_steps holds the same step. The closing record has an empty list of uses, so it names
// the step itself instead of relying on the terminal record.
const LoaderStep closing_steps[] = {init_terminal_textures};

const LayerRecord screenshot_layers[] = {{draw_screenshot_panels, "draw_screenshot_panels", 0.0f}};
const LoaderStep screenshot_steps[] = {init_screenshot_textures};

const LayerRecord earth_layers[] = {
    {layer_earth_orbit, "layer_earth_orbit", 0.0f},
    {layer_earth_lookat, "layer_earth_lookat", 0.0f},
    {layer_earth_explosion, "layer_earth_explosion", 0.0f},
};
const LoaderStep earth_steps[] = {init_earth};
const SceneRecord* const earth_uses[] = {&glow_and_silo_content, &rocket_content};

const LayerRecord launch_layers[] = {
    {layer_furniture_drop, "layer_furniture_drop", 0.0f},
    {layer_rocket_launch, "layer_rocket_launch", gentle_launcher_afterimage_ms},
    {layer_silo_launch, "layer_silo_launch", 0.0f},
};
// The launch record has no loader steps of its own, so what its layers need loaded must come
// through these six records.
const SceneRecord* const launch_uses[] = {&motion_curve_content, &chrome_content, &glow_and_silo_content,
                                          &screen_image_content, &scene_prop_content, &rocket_content};

const LayerRecord picture_layers[] = {
    {layer_button_press, "layer_button_press", 0.0f},
    {layer_backdrop_sky, "layer_backdrop_sky", 0.0f},
    {layer_snowfall, "layer_snowfall", 0.0f},
    {layer_leaning_tower, "layer_leaning_tower", 0.0f},
    {layer_backdrop_warm, "layer_backdrop_warm", 0.0f},
};
// The motion curves must be loaded before these layers draw: layer_button_press dereferences
// curves 2 and 9 and layer_leaning_tower curve 7, none with a null check.
const SceneRecord* const picture_uses[] = {&motion_curve_content, &screen_image_content, &scene_prop_content,
                                           &rocket_content};

const LayerRecord frog_layers[] = {{layer_frog_eyes, "layer_frog_eyes", 0.0f}};
const SceneRecord* const frog_uses[] = {&motion_curve_content, &screen_image_content, &scene_prop_content,
                                        &rocket_content};

const LayerRecord map_route_layers[] = {{layer_map_route, "layer_map_route", 0.0f}};
const SceneRecord* const map_route_uses[] = {&motion_curve_content, &screen_image_content, &rocket_content};

const LayerRecord window_layers[] = {
    {draw_window_scene, "draw_window_scene", 0.0f},
    {draw_window_scene_rocket, "draw_window_scene_rocket", 0.0f},
};
const LoaderStep window_steps[] = {init_window_scene_textures};
const SceneRecord* const window_uses[] = {&motion_curve_content, &screen_image_content, &rocket_content};

// draw_ornament_scene passes this same constant to blend_with_last_frame, so the record and the
// drawing keep one value. Change the constant, not one of its uses.
const LayerRecord ornament_layers[] = {
    {draw_ornament_scene, "draw_ornament_scene", gentle_ornament_afterimage_ms},
};
// The step also stands in rocket_steps, which ornament_uses brings in. Its effect is not
// repeatable: each run generates three new textures, fluffs the shared fur image further in place
// and draws new random phases for the ornaments.
const LoaderStep ornament_steps[] = {init_ornament_scene};
const SceneRecord* const ornament_uses[] = {&motion_curve_content, &rocket_content};

// These layers take places 28 to 30, counted from 0, at the end of the table. A layer added after
// the last one moves no other, but reordering these three changes their numbers.
const LayerRecord snowfield_layers[] = {
    {draw_ring_tunnel, "draw_ring_tunnel", gentle_tunnel_afterimage_ms},
    {draw_snowfield_rocket, "draw_snowfield_rocket", gentle_snowfield_afterimage_ms},
    {draw_snowfield_glow, "draw_snowfield_glow", gentle_snowfield_afterimage_ms},
};
const LoaderStep snowfield_steps[] = {init_snowfield};
const SceneRecord* const snowfield_uses[] = {&motion_curve_content, &chrome_content, &glow_and_silo_content,
                                             &scene_prop_content, &rocket_content};

// The layer table's order: shared content first (it has no layers), then the scenes.
// Append a new scene's record at the end, so no layer already in the script moves.
const SceneRecord* const records[] = {
    &motion_curve_content, &chrome_content, &glow_and_silo_content, &screen_image_content,
    &scene_prop_content, &rocket_content, &afterimage_content,
    &terminal_scenes, &closing_scenes, &screenshot_scene, &earth_scenes, &launch_scenes,
    &picture_scenes, &frog_scene, &map_route_scene, &window_scenes, &ornament_scene,
    &snowfield_scenes,
};

}  // namespace

// The values are, in order, the name, the layers, the loader steps, the records used and the
// warm-up. An empty list is {} and a missing warm-up is nullptr. The records stand outside the
// unnamed namespace because other files refer to them.
const SceneRecord motion_curve_content = {"motion_curves", {}, motion_curve_steps, {}, nullptr};
const SceneRecord chrome_content = {"chrome_sphere_map", {}, chrome_steps, {}, nullptr};
const SceneRecord glow_and_silo_content = {"glow_and_silo", {}, glow_and_silo_steps, {}, nullptr};
const SceneRecord screen_image_content = {"screen_images", {}, screen_image_steps, {}, nullptr};
const SceneRecord scene_prop_content = {"scene_props", {}, scene_prop_steps, scene_prop_uses, nullptr};
const SceneRecord rocket_content = {"rocket", {}, rocket_steps, rocket_uses, warm_sprite_states};
// No record names this one in its uses, so its warm-up reaches the host only through its entry in
// records.
const SceneRecord afterimage_content = {"afterimage", {}, {}, {}, warm_afterimage};

const SceneRecord terminal_scenes = {"terminal", terminal_layers, terminal_steps, {}, warm_terminal_pages};
const SceneRecord closing_scenes = {"closing", closing_layers, closing_steps, {}, warm_closing_layers};
const SceneRecord screenshot_scene = {"screenshot_panels", screenshot_layers, screenshot_steps, {}, nullptr};
const SceneRecord earth_scenes = {"earth", earth_layers, earth_steps, earth_uses, warm_earth_view};
const SceneRecord launch_scenes = {"launch", launch_layers, {}, launch_uses, warm_silo_view};
const SceneRecord picture_scenes = {"pictures", picture_layers, {}, picture_uses, warm_picture_view};
const SceneRecord frog_scene = {"frog", frog_layers, {}, frog_uses, warm_frog_view};
const SceneRecord map_route_scene = {"map_route", map_route_layers, {}, map_route_uses, warm_map_route_view};
const SceneRecord window_scenes = {"window", window_layers, window_steps, window_uses, nullptr};
const SceneRecord ornament_scene = {"ornaments", ornament_layers, ornament_steps, ornament_uses, warm_ornament_view};
const SceneRecord snowfield_scenes = {"snowfield", snowfield_layers, snowfield_steps, snowfield_uses,
                                      warm_snowfield_view};

// The array converts to a span that takes its length, 18, from the array itself, so a record added
// there needs no count changed. The array is static, so the view stays valid for the whole run.
std::span<const SceneRecord* const> show_records() { return records; }
