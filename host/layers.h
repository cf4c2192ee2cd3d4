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
