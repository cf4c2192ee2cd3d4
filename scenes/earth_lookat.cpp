// The Earth seen from high above northern Siberia, looking at Lapland, while the
// rocket comes from behind the viewer and flies away toward the planet. The rocket
// has its own near and far planes and the front half of the depth range, so it
// always lies in front of the planet.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "gfx/gfx.h"
#include "scenes/earth_frame.h"
#include "scenes/scenes.h"

namespace {
constexpr double rocket_speed = 13.88888888888889;   // units/s away from the viewer
constexpr double rocket_start = -10.0;                // starts 10 units behind the viewer
constexpr double day_phase = -0.125;
// The hull passes within a unit or two of the eye: little glow of its own, the sun a
// little softer, a highlight that moves across its flat fins with the eye and a lamp at
// the eye that shades them by their angle and distance, so its shape reads.
constexpr RocketHullTone lookat_hull_tone = {0.15f, 0.8f, true, 4.0f};
}  // namespace

int layer_earth_lookat(int, int, int scene_start, int time_ms, int) {
    if (is_new_scene(scene_start, time_ms)) {
        set_rocket_reflection(-1);
        set_scene_clock(time_ms);
    }
    begin_earth_frame();
    const double t = earth_scene_seconds(time_ms);
    glDepthRange(0.5, 1.0);
    glLoadIdentity();
    camera_look_at_home();
    glPushMatrix();
    orient_sunlight(t, year_phase, day_phase);
    set_planet_lights();
    draw_sun_glare();
    glPopMatrix();
    draw_planet(t);

    // The far plane stays 15 units beyond the rocket, the near plane 14.5 before it
    // once that is more than 0.5.
    const double k = rocket_depth(time_ms, rocket_speed, rocket_start);
    load_perspective(67.5, 0.5 - std::min(k + 15.0, 0.0), 15.0 - k);
    glDepthRange(0.0, 0.5);
    glLoadIdentity();
    glPushMatrix();
    camera_look_at_home();
    orient_sunlight(t, year_phase, day_phase);
    set_planet_lights();
    glPopMatrix();
    // The planet's sun is the hull's key light: light 0 holds its direction in eye coordinates.
    float sun[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, sun);
    set_rocket_key_light(sun);
    set_rocket_hull_tone(&lookat_hull_tone);
    set_rocket_reflection(reflection_texture());
    glTranslatef(-2.0f, 2.5f, 0.0f);
    draw_rocket(time_ms, rocket_speed, rocket_start);
    set_rocket_reflection(-1);
    set_rocket_hull_tone(nullptr);
    set_rocket_key_light(nullptr);
    glPopAttrib();
    return 0;
}

void warm_lookat_states() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    load_perspective(67.5, 0.5, 15.0);
    glDepthRange(0.0, 0.5);
    glLoadIdentity();
    glTranslatef(-2.0f, 2.5f, -10.0f);
    set_rocket_hull_tone(&lookat_hull_tone);
    draw_rocket_still(reflection_texture());   // as the look-at flies it: reflection, hull tone
    set_rocket_hull_tone(nullptr);
    glPopAttrib();
}
