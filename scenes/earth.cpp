// The Earth from space: the shared time origin and frame set-up of the three Earth
// layers, their cameras, and the orbit flight in which the planet rises into view
// (one flight across the scenes at 31/0 and 34/32). Lengths in metres.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/earth_frame.h"
#include "scenes/scenes.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Written by is_new_scene only: the scene start last seen and its time origin (s).
int stored_scene_start = -1;
double time_origin = 0.0;

// Surface points as (a, b) degrees: polar angle a + 90 from +z, azimuth b + 180 from +x.
constexpr double lookout_a = -70.0, lookout_b = 90.0;   // 70 N, 90 E

// Degrees a second the globe turns eastward about its pole in the orbit flight: the
// real day's turn cannot be seen, and once the camera and the furniture have settled
// the globe's turn is what keeps the picture alive while the music plays.
constexpr double orbit_turn_rate = 4.0;

// The flight opens with a cap of the globe already in view: the camera starts
// rise_opening_lift (in R) above the main rise's -3R, and the lift shrinks as a
// parabola to nothing at rise_join s, where height and speed meet the main rise. From
// the start the camera glides at 0.52 R/s, so the globe's lit edge sweeps enough of
// the screen in the opening, and the speed only ever falls (a lift under
// R * rise_join^2 / 10 keeps the opening's deceleration below the main rise's).
constexpr double rise_opening_lift = 0.6;
constexpr double rise_join = 2.5;

void surface_direction(double a, double b, double out[3]) {
    const double theta = (a + 90.0) * pi / 180.0, phi = (b + 180.0) * pi / 180.0;
    out[0] = std::sin(theta) * std::cos(phi);
    out[1] = std::sin(theta) * std::sin(phi);
    out[2] = std::cos(theta);
}

}  // namespace

int is_new_scene(int scene_start, int time_ms) {
    if (scene_start == stored_scene_start) return 0;
    stored_scene_start = scene_start;
    time_origin = time_ms * 0.001;
    return 1;
}

double earth_scene_seconds(int time_ms) { return time_ms * 0.001 - time_origin; }

void begin_earth_frame() {
    glPushAttrib(GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT |
                 GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    load_perspective(67.5, earth_radius, 31890799.045993);   // far plane 5R
    clear_to_black();
}

double camera_rise_height(double t) {
    // A parabola whose top, -0.5R at 5 s, is reached with zero slope.
    const double main_rise =
        t < 5.0 ? t * (earth_radius - t * earth_radius / 10.0) - 3.0 * earth_radius : -0.5 * earth_radius;
    if (t >= rise_join) return main_rise;
    const double u = 1.0 - t / rise_join;
    return main_rise + rise_opening_lift * earth_radius * u * u;
}

double orbit_earth_turn(double t) { return orbit_turn_rate * t; }

void camera_rise(double t) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-earth_radius, camera_rise_height(t), -3.0 * earth_radius);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);   // the north pole points up on screen
}

void camera_look_at_home() {
    double eye[3], centre[3];
    surface_direction(lookout_a, lookout_b, eye);
    surface_direction(home_a, home_b, centre);
    const double r = earth_radius;
    gluLookAt(3 * r * eye[0], 3 * r * eye[1], 3 * r * eye[2], r * centre[0], r * centre[1], r * centre[2], eye[0],
              eye[1], eye[2]);
}

void camera_spin(double t) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -3.0 * earth_radius);
    // The spin axis leans 18 degrees (0.31415927 rad) from the screen's vertical.
    glRotatef(float(20.0 * t), float(std::sin(0.31415927)), float(std::cos(0.31415927)), 0.0f);
}

void place_on_surface(double a, double b) {
    glRotatef(float(b + 180.0), 0.0f, 0.0f, 1.0f);
    glRotatef(float(a + 90.0), 0.0f, 1.0f, 0.0f);
    glTranslated(0.0, 0.0, earth_radius);
}

double fireball_depth(double t) {
    const double u = std::clamp(t, 0.0, 9.5);
    return u * (0.19 - 0.01 * u);
}

double fireball_scale(double t) { return t * (0.008 * t + 0.2); }

void move_debris(double dt) {
    for (int i = 0; i < debris_piece_count; ++i) {
        DebrisPiece& p = debris_pieces()[i];
        p.x += dt * p.vx;
        p.y += dt * p.vy;
        p.z += dt * p.vz;
        p.angle += dt * p.spin;
    }
}

int layer_earth_orbit(int order, int, int scene_start, int time_ms, int) {
    // Only scenes before order 34 restart the flight: the one at 34/32 continues it.
    if (order < 34) (void)is_new_scene(scene_start, time_ms);
    begin_earth_frame();
    const double t = earth_scene_seconds(time_ms);
    camera_rise(t);
    glPushMatrix();
    orient_sunlight(t, year_phase, 0.5);
    set_planet_lights();
    draw_sun_glare();
    glPopMatrix();
    // The lights are fixed by now: only the globe turns under them.
    glPushMatrix();
    glRotated(orbit_earth_turn(t), 0.0, 0.0, 1.0);
    draw_planet(t);
    glPopMatrix();
    glPopAttrib();
    return 0;
}
