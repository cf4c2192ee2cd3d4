// How the rocket leaves: a table and a sofa, seen from above, drop in over the
// rising Earth; the sofa splits open over a chrome hatch, its bolts slide back and
// a chrome launcher slides in; then the view looks around inside the launch silo
// while the rocket climbs out of it.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "core/curves.h"
#include "core/gentle.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

int furniture_first_ms = -1;   // time_ms of the furniture's first frame; -1 until then
int silo_first_ms = -1;        // time_ms of the silo's first frame; -1 until then
float silo_approach = 0;       // units the viewer has moved toward the silo's axis, up to 80
float silo_seconds = 0;        // frame time summed since the silo's first frame, s
float rocket_height = 0;       // units the rocket has climbed: 2 t + 2 t^2 after t s

constexpr double aspect = 1.3333333730697632;   // 4 / 3 as the single-precision value
constexpr float launcher_travel = 2.4f;         // launcher offset units per curve-10 unit
constexpr float pad_level = -18.0f;             // y of the silo pad's rings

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
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

void perspective(double fov_degrees, double near_plane, double far_plane) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov_degrees, aspect, near_plane, far_plane);
    glMatrixMode(GL_MODELVIEW);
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
    // The flaps are wound to face -x, the side the viewer sees; their normal agrees.
    glNormal3f(-1, 0, 0);
    glVertex3f(6, height, 0);
    glVertex3f(6, 0, 0);
    glVertex3f(6, 0, width);
    glVertex3f(6, height, width);
    glVertex3f(6, height, -width);
    glVertex3f(6, 0, -width);
    glVertex3f(6, 0, 0);
    glVertex3f(6, height, 0);
    glEnd();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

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

int layer_rocket_launch(int, int, int, int time_ms, int frame_ms) {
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
    glOrtho(0, 640, 480, 0, -1, 1);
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
    glClear(GL_DEPTH_BUFFER_BIT);
    // The curve's offset, stretched so that at its start (x = 0) the whole launcher,
    // its 80-unit shaft included, lies off screen to the lower left: it visibly arrives.
    const float b = (slide.x - 320) * launcher_travel;
    glTranslatef(b * 0.17320508f + 20, b * 0.1f, -60);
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

void draw_silo() {
    glEnable(GL_CULL_FACE);
    use_chrome_sphere_map();
    glShadeModel(GL_FLAT);
    glColor4f(0.25f, 0.25f, 0.25f, 1);
    glPushMatrix();
    glTranslatef(0, -128, 0);
    glRotatef(-90, 1, 0, 0);
    glCallList(silo_wall_list());   // upright, y from -128 to +128, seen from inside
    glPopMatrix();
    glShadeModel(GL_SMOOTH);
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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 4.0 / 3.0, 1, 256);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(look.y - 240, 1, 0, 0);
    glRotatef(look.x - 320, 0, 1, 0);
    glTranslatef(0, 0, 100 - approach);
    draw_silo();

    // The pit's floor just under the pad's rings: it hides the exhaust that pours down
    // from the nozzle while the rocket still stands on the pad.
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.04f, 0.04f, 0.04f, 1);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(0, pad_level - 0.25f, 0);
    for (int i = 0; i <= 32; ++i) {
        const float a = float(i) * (6.2831853f / 32.0f);
        glVertex3f(128 * std::cos(a), pad_level - 0.25f, -128 * std::sin(a));
    }
    glEnd();

    // The rocket stands on the pad (its nozzle exit, 4 units behind its origin, at the
    // rings' level) and climbs from there.
    glColor4f(1, 1, 1, 1);
    glTranslatef(0, pad_level + 4 + height, 0);
    glRotatef(90, 1, 0, 0);   // nose up
    if (still) draw_rocket_still(reflection_texture()); else draw_rocket(0, 0, 0);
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
