// How the rocket leaves: a table and a sofa, seen from above, drop in over the
// rising Earth; the sofa splits open over a chrome hatch, its bolts slide back and
// a chrome launcher slides in; then the view looks around inside the launch silo
// while the rocket climbs out of it.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "core/curves.h"
#include "core/gentle.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

int furniture_first_ms = -1;   // time_ms of the furniture's first frame; -1 until then
int silo_first_ms = -1;        // time_ms of the silo's first frame; -1 until then
int launcher_first_ms = -1;    // time_ms of the launcher scene's first frame; -1 until then
float silo_approach = 0;       // units the viewer has moved toward the silo's axis, up to 80
float silo_seconds = 0;        // frame time summed since the silo's first frame, s
float rocket_height = 0;       // units the rocket has climbed: 2 t + 2 t^2 after t s

constexpr double aspect = 1.3333333730697632;   // 4 / 3 as the single-precision value
constexpr float launcher_travel = 2.4f;         // launcher offset units per curve-10 unit
constexpr float pad_level = -18.0f;             // y of the silo pad's rings
// The launcher never stands quite still: it rocks about the view axis, up to this many
// degrees either way, once per sway period; the chrome's reflections sweep with it.
constexpr float launcher_sway_degrees = 1.5f;
constexpr float launcher_sway_period = 2.8f;    // s

// The screen pictures' set-up: 640 x 480 with y downward, textured, alpha-blended, and
// white so that each picture keeps its own colours whatever was drawn before.
void begin_pictures() {
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, screen_width, screen_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

void perspective(double fov_degrees, double near_plane, double far_plane) {
    load_perspective(fov_degrees, near_plane, far_plane, aspect);
    glLoadIdentity();
}

// The launcher's chrome ring wall (radius 6, height 32 along +y) and the two flaps
// in the plane x = 6, each height by width; sphere-mapped chrome.
void draw_ring_and_flaps(float height, float width) {
    use_chrome_sphere_map();
    glBegin(GL_QUADS);
    // The angle is stepped in single precision; the loop makes exactly 32 quads.
    const float step = 3.14159265f / 16;
    for (float a = 0; a < 6.2831855f; a += step) {
        const float a2 = a + step;
        const float c = std::cos(a), s = std::sin(a), c2 = std::cos(a2), s2 = std::sin(a2);
        glNormal3f(c, 0, s);
        glVertex3f(6 * c, 0, 6 * s);
        glVertex3f(6 * c, 32, 6 * s);
        glNormal3f(c2, 0, s2);
        glVertex3f(6 * c2, 32, 6 * s2);
        glVertex3f(6 * c2, 0, 6 * s2);
    }
    FlapVertex flap[flap_vertex_count];
    for (int side = 0; side < 2; ++side) {
        launcher_flap_quads(height, width, side, flap);
        for (const FlapVertex& v : flap) {
            glNormal3f(v.nx, v.ny, v.nz);
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

void launcher_flap_quads(float height, float width, int side, FlapVertex* out) {
    // Side 0 spans z = 0 .. width, side 1 z = -width .. 0; each quad runs (top, near
    // edge), (bottom, near edge), (bottom, far edge), (top, far edge), wound to face -x.
    const float z0 = side == 0 ? 0.0f : -width;
    constexpr float bulge = 0.6f;   // tangent of the normals' tilt at the flap's edges
    auto corner = [&](int i, int j) {
        const float u = float(j) / flap_cells, v = float(i) / flap_cells;
        const float ny = bulge * (2 * v - 1), nz = bulge * (2 * u - 1);
        const float len = std::sqrt(1 + ny * ny + nz * nz);
        return FlapVertex{-1 / len, ny / len, nz / len, 6.0f, height * v, z0 + width * u};
    };
    int n = 0;
    for (int i = 0; i < flap_cells; ++i)
        for (int j = 0; j < flap_cells; ++j) {
            out[n++] = corner(i + 1, j);
            out[n++] = corner(i, j);
            out[n++] = corner(i, j + 1);
            out[n++] = corner(i + 1, j + 1);
        }
}

int layer_furniture_drop(int, int, int, int time_ms, int) {
    if (furniture_first_ms < 0) furniture_first_ms = time_ms;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    begin_pictures();
    // Both pictures fall from 600 pixels above and settle with zero speed at 5 s.
    const double x = (time_ms - furniture_first_ms) * 0.001;
    if (x < 5) glTranslated(0, x * (240 - 24 * x) - 600, 0);
    glPushMatrix();
    glTranslatef(220, 100, 0);
    draw_screen_image(5);
    glPopMatrix();
    glTranslatef(340, 4, 0);
    draw_screen_image(6);
    glPopAttrib();
    return 0;
}

float launcher_sway(float seconds) {
    return launcher_sway_degrees * std::sin(seconds * (6.2831853f / launcher_sway_period));
}

int layer_rocket_launch(int, int, int, int time_ms, int frame_ms) {
    if (launcher_first_ms < 0) launcher_first_ms = time_ms;
    const CurvePoint split = *motion_curve_value(8);     // y - 240: sofa halves apart, bolts back
    const CurvePoint slide = *motion_curve_value(10);    // x - 320: the launcher's slide
    const CurvePoint flaps = *motion_curve_value(11);    // the flaps' height and width
    const CurvePoint rise = *motion_curve_value(12);     // y - 240: the silo's height
    const float opening = split.y - 240;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    begin_pictures();
    glTranslatef(220, 100, 0);
    draw_screen_image(5);

    // The hatch under the sofa, with its two bolts in its own frame.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    perspective(45, 1, 100);
    glTranslatef(15, 5, -50);
    glRotatef(170, 1, 0, 0);
    glRotatef(50, 0, 1, 0);
    glRotatef(5, 0, 0, 1);
    glCallList(slab_list());
    const float bolt_x = opening * 0.1f - 5.5f;
    glPushMatrix();
    glTranslatef(bolt_x, 0, 0);
    glRotatef(90, 0, 1, 0);
    glCallList(bolt_list());
    glPopMatrix();
    glPushMatrix();
    glTranslatef(bolt_x, -4, 0);
    glRotatef(90, 0, 1, 0);
    glCallList(bolt_list());
    glPopMatrix();

    // The sofa's back moves up and its seat down as it splits.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, screen_width, screen_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(340, 4 - opening, 0);
    draw_screen_image(7);
    glLoadIdentity();
    glTranslatef(340, 4 + opening, 0);
    draw_screen_image(8);

    // The launcher: shaft and cube, the ring wall with its flaps, the shaft again.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    perspective(45, 1, 100);
    clear_picture(GL_DEPTH_BUFFER_BIT);
    // The curve's offset, stretched so that at its start (x = 0) the whole launcher,
    // its 80-unit shaft included, lies off screen to the lower left: it visibly arrives.
    const float b = (slide.x - 320) * launcher_travel;
    glTranslatef(b * 0.17320508f + 20, b * 0.1f, -60);
    glRotatef(launcher_sway(float((time_ms - launcher_first_ms) * 0.001)), 0, 0, 1);
    glRotatef(90, 0, 1, 0);
    glRotatef(-30, 1, 0, 0);
    glCallList(shaft_list());
    glCallList(cube_list());
    draw_ring_and_flaps((240 - flaps.y) * 0.1f + 16, (flaps.x - 320) * 0.1f + 16);
    glRotatef(-90, 0, 1, 0);
    glCallList(shaft_list());

    glLoadIdentity();
    glTranslatef(0, rise.y - 240, 100);
    draw_silo();
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_launcher_afterimage_ms);
    glPopAttrib();
    return 0;
}

namespace {

// The silo's light: floodlights round the pad (at its axis, just above it) lighting the
// wall warmly from below, and the open hatch's cool sky light falling in from the top.
constexpr float silo_radius = 128.0f;
constexpr float silo_half_height = 128.0f;
constexpr float flood_y = pad_level + 6.0f;        // the floodlights' height
constexpr float flood_reach = 45.0f;               // units at which the flood is halved
constexpr float panel_height = 32.0f;              // wall panels, with dark seams between
constexpr float seam = 1.2f;                       // seam width, units
// Toward the rocket's key light in eye coordinates: from the right, a little below.
constexpr float silo_key_light[3] = {0.82f, -0.3f, 0.48f};
// Little glow of its own and a strong key, so its lit and shaded sides part.
constexpr RocketHullTone silo_hull_tone = {0.15f, 2.6f, false, 0.0f};
constexpr int panels_across = 2;                   // panel columns on each of the 8 faces

// Colour of the wall at (x, y, z) on the face with inward normal (nx, nz), before the seams.
void wall_colour(float x, float y, float z, float nx, float nz, float dim) {
    const float lx = -x, ly = flood_y - y, lz = -z;
    const float d = std::sqrt(lx * lx + ly * ly + lz * lz);
    const float facing = std::max(0.0f, (nx * lx + nz * lz) / d);
    const float flood = 2.6f * facing / (1.0f + (d / flood_reach) * (d / flood_reach));
    const float up = std::clamp((y + silo_half_height) / (2 * silo_half_height), 0.0f, 1.0f);
    const float sky = 0.1f * up * up * up;
    const float ambient = 0.07f;
    glColor4f(dim * (ambient + flood * 1.0f + sky * 0.7f), dim * (ambient + flood * 0.82f + sky * 0.8f),
              dim * (ambient + flood * 0.62f + sky * 1.0f), 1.0f);
}

// One quad of a wall face from fraction u0 to u1 across it and height y0 to y1, wound to
// face the axis; dim scales its colour (1 for a panel, less for a seam).
void wall_quad(const float* c0, const float* c1, float nx, float nz, float u0, float u1, float y0, float y1,
               float dim) {
    const float x0 = c0[0] + (c1[0] - c0[0]) * u0, z0 = c0[1] + (c1[1] - c0[1]) * u0;
    const float x1 = c0[0] + (c1[0] - c0[0]) * u1, z1 = c0[1] + (c1[1] - c0[1]) * u1;
    glNormal3f(nx, 0, nz);
    wall_colour(x0, y0, z0, nx, nz, dim);
    glVertex3f(x0, y0, z0);
    wall_colour(x1, y0, z1, nx, nz, dim);
    glVertex3f(x1, y0, z1);
    wall_colour(x1, y1, z1, nx, nz, dim);
    glVertex3f(x1, y1, z1);
    wall_colour(x0, y1, z0, nx, nz, dim);
    glVertex3f(x0, y1, z0);
}

GLuint silo_wall = 0;   // display list of the wall, compiled on its first drawing (the loading phase's warm-up)

// The octagonal wall seen from inside: steel panels in rows and columns with dark seams,
// brightest low down near the pad's floodlights, fading upward. Its light never moves,
// so it is compiled once.
void draw_silo_wall() {
    if (silo_wall != 0) {
        glCallList(silo_wall);
        return;
    }
    silo_wall = glGenLists(1);
    glNewList(silo_wall, GL_COMPILE_AND_EXECUTE);
    const float seam_u = seam / (2 * silo_radius * 0.38268343f);   // a seam across a face's width
    glBegin(GL_QUADS);
    for (int f = 0; f < 8; ++f) {
        // The corners where a gluCylinder of 8 slices, stood upright, has them.
        const float a0 = float(f) * 0.78539816f, a1 = float(f + 1) * 0.78539816f;
        const float c0[2] = {silo_radius * std::sin(a0), -silo_radius * std::cos(a0)};
        const float c1[2] = {silo_radius * std::sin(a1), -silo_radius * std::cos(a1)};
        const float mid = (a0 + a1) * 0.5f;
        const float nx = -std::sin(mid), nz = std::cos(mid);
        for (float y = -silo_half_height; y < silo_half_height; y += panel_height) {
            const float top = y + panel_height;
            for (int p = 0; p < panels_across; ++p) {
                const float u0 = float(p) / panels_across, u1 = float(p + 1) / panels_across;
                wall_quad(c0, c1, nx, nz, u0, u0 + seam_u, y, top, 0.35f);        // the seam at the panel's left
                wall_quad(c0, c1, nx, nz, u0 + seam_u, u1, y, y + seam, 0.35f);   // and at its foot
                wall_quad(c0, c1, nx, nz, u0 + seam_u, u1, y + seam, top, 1.0f);
            }
        }
    }
    glEnd();
    glEndList();
}

}  // namespace

void draw_silo() {
    glEnable(GL_CULL_FACE);
    use_chrome_sphere_map();
    glShadeModel(GL_SMOOTH);
    draw_silo_wall();
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
    glTranslatef(0, -18, 0);
    glRotatef(90, 1, 0, 0);
    glCallList(ring_disks_list());  // the pad's rings, flat, facing up
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
}

namespace {

// The silo closed in by approach units and turned by look, the rocket height units above
// the pad; still: drawn with draw_rocket_still (the warm-up), else with draw_rocket.
void draw_silo_view(float approach, float height, const CurvePoint& look, bool still) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_FLAT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);

    // Inside the silo: the viewer closes 80 units on its axis in 4 s while the curve turns the view.
    load_perspective(60, 1, 256);
    glLoadIdentity();
    glRotatef(look.y - 240, 1, 0, 0);
    glRotatef(look.x - 320, 0, 1, 0);
    glTranslatef(0, 0, 100 - approach);
    draw_silo();

    // The pit's floor just under the pad's rings: it hides the exhaust that pours down
    // from the nozzle while the rocket still stands on the pad. The floodlights light it
    // round the pad, fading toward the wall.
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    const float floor_y = pad_level - 0.25f;
    const float rings[3][4] = {{0, 0.32f, 0.28f, 0.24f}, {36, 0.2f, 0.17f, 0.15f}, {128, 0.04f, 0.04f, 0.045f}};
    for (int k = 0; k < 2; ++k) {
        const float* in = rings[k];
        const float* out = rings[k + 1];
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= 32; ++i) {
            const float a = float(i) * (6.2831853f / 32.0f), c = std::cos(a), s = -std::sin(a);
            glColor4f(out[1], out[2], out[3], 1);
            glVertex3f(out[0] * c, floor_y, out[0] * s);
            glColor4f(in[1], in[2], in[3], 1);
            glVertex3f(in[0] * c, floor_y, in[0] * s);
        }
        glEnd();
    }
    glShadeModel(GL_FLAT);

    // The rocket stands on the pad (its nozzle exit, 4 units behind its origin, at the
    // rings' level) and climbs from there.
    glColor4f(1, 1, 1, 1);
    glTranslatef(0, pad_level + 4 + height, 0);
    glRotatef(90, 1, 0, 0);   // nose up
    // Lit from the side, low, as the floodlights light it: its round hull reads.
    set_rocket_key_light(silo_key_light);
    set_rocket_hull_tone(&silo_hull_tone);
    if (still) draw_rocket_still(reflection_texture()); else draw_rocket(0, 0, 0);
    set_rocket_hull_tone(nullptr);
    set_rocket_key_light(nullptr);
    glPopAttrib();
}

}  // namespace

int layer_silo_launch(int, int, int, int time_ms, int frame_ms) {
    if (silo_first_ms < 0) {
        set_scene_clock(0);
        set_rocket_reflection(reflection_texture());
        silo_first_ms = time_ms;
    }
    const float dt = float(frame_ms * 0.001);
    // Lift-off: it leaves the pad at 2 units a second and speeds up (4 units/s^2), so it
    // climbs into the middle of the view before the scene ends.
    silo_seconds += dt;
    rocket_height = 2 * silo_seconds + 2 * silo_seconds * silo_seconds;
    silo_approach += 20 * dt;
    if (silo_approach > 80) silo_approach = 80;
    draw_silo_view(silo_approach, rocket_height, *motion_curve_value(13), false);
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_silo_afterimage_ms);
    return 0;
}

void warm_silo_states() { draw_silo_view(0.0f, 0.0f, CurvePoint{320.0f, 240.0f}, true); }
