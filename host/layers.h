// Indices of the layer functions that the built-in scene script's words name.
#pragma once

enum LayerId : unsigned {
    L_terminal_backdrop, L_incoming_transmission, L_noise_overlay,
    L_transmission_page_1, L_transmission_page_2, L_transmission_page_3,
    L_transmission_page_4, L_transmission_page_5, L_transmission_ends,
    L_logo_flash, L_closing_scroll, L_screenshot_panels,
    L_earth_orbit, L_earth_lookat, L_earth_explosion,
    L_furniture_drop, L_rocket_launch, L_silo_launch,
    L_button_press, L_backdrop_sky, L_snowfall, L_leaning_tower, L_backdrop_warm,
    L_frog_eyes, L_map_route, L_window_scene, L_window_scene_rocket,
    L_ornament_scene, L_ring_tunnel, L_snowfield_rocket, L_snowfield_glow,
    layer_id_count
};

// Name of a layer of the built-in table ("layer_earth_orbit").
[[nodiscard]] const char* layer_id_name(unsigned id);
// Draws the stand-in of a layer not built yet: a coloured band labelled with the
// layer's name and the scene number.
void draw_placeholder(unsigned id, int time_ms);
template <LayerId id>
int placeholder_layer(int, int, int, int time_ms, int) {
    draw_placeholder(id, time_ms);
    return 0;
}
// A stand-in for a loader step not built yet: draws one placeholder band into the back
// buffer (the loading frame clears it) so the driver builds its code early, and succeeds.
int placeholder_step();
