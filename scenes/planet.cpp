// The planet renderer shared by the Earth scenes: a rig of five directional lights
// turned with the Earth's day and year, a flickering sun glare on the far plane and
// the planet mesh in two passes (lit day map, then lit clouds added on top).
// Lengths in metres. The lights and the glare live in the turned sun frame; the
// mesh is drawn unturned, so the lit side moves over a planet that stays still.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "gfx/gfx.h"
#include "glext/glext.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

constexpr double astronomical_unit = 149598000000.0;   // m
constexpr double glare_distance = 31890798.045994;     // m: one metre inside the far plane 5R
// glare_distance * the sun's radius (695 500 000 m): the projected sun disc is this / -d.
constexpr double glare_size = 22180050040988828.0;

using PassFn = int (*)(double t);
const PassFn planet_passes[] = {planet_pass_day, planet_pass_clouds, nullptr};

// The texture state the renderer changes: active unit, unit 0's 2-D binding and the
// 2-D and 3-D enables. Kept by hand instead of pushing the texture group, because
// Mesa (22.x) then forgets, at the calling layer's own glPopAttrib, every change
// made between the nested push and pop (depth mask, blending, lighting...), and a
// depth mask left off stops the next frame's depth clear.
struct TextureState {
    GLint active_unit;
    GLint binding_2d;
    GLboolean enabled_2d;
    GLboolean enabled_3d;
};

TextureState save_texture_state() {
    TextureState s{};
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &s.active_unit);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding_2d);
    s.enabled_2d = glIsEnabled(GL_TEXTURE_2D);
    s.enabled_3d = glIsEnabled(GL_TEXTURE_3D);
    return s;
}

void restore_texture_state(const TextureState& s) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, GLuint(s.binding_2d));
    if (s.enabled_2d) glEnable(GL_TEXTURE_2D);
    else glDisable(GL_TEXTURE_2D);
    if (s.enabled_3d) glEnable(GL_TEXTURE_3D);
    else glDisable(GL_TEXTURE_3D);
    glActiveTextureARB(GLenum(s.active_unit));
}

void set_light(GLenum light, float x, float y, float z, const float* diffuse) {
    const float position[4] = {x, y, z, 0.0f};
    const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    enable_light(light, position, diffuse, ambient);
}

}  // namespace

VertexSpan planet_lock_span(const PlanetDrawRange* ranges, int range_count) {
    if (range_count <= 0) return {0, 0};
    const int first = ranges[0].first;
    const int end = ranges[range_count - 1].first + ranges[range_count - 1].count;
    return {first, end - first};
}

void clear_to_black() {
    // Whatever the layer before left, the depth buffer must be cleared too.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    clear_picture(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void orient_sunlight(double t, double year_phase, double day_phase) {
    glRotatef(float(360.0 * year_phase - t * 0.000011407945862452116), 0.0f, 0.0f, 1.0f);
    glRotatef(-23.5f, 0.0f, 1.0f, 0.0f);
    glRotatef(float(360.0 * day_phase - t * 0.004166666666666667), 0.0f, 0.0f, 1.0f);
}

void set_planet_lights() {
    const float sun[4] = {1.28f, 1.04f, 0.88f, 1.0f};
    const float fill[4] = {0.45f, 0.48f, 0.6f, 1.0f};
    const double a = 3.14159265358979323846 / 8.0;   // the fills sit 22.5 degrees off the sun
    const float c = float(std::cos(a)), s = float(std::sin(a));
    set_light(GL_LIGHT0, 1.0f, 0.0f, 0.0f, sun);
    set_light(GL_LIGHT1, c, s, 0.0f, fill);
    set_light(GL_LIGHT2, c, -s, 0.0f, fill);
    set_light(GL_LIGHT3, c, 0.0f, s, fill);
    set_light(GL_LIGHT4, c, 0.0f, -s, fill);
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (int i = 0; i < lights; ++i) {
        if (i < 5) glEnable(GLenum(GL_LIGHT0 + i));
        else glDisable(GLenum(GL_LIGHT0 + i));
    }
}

void draw_sun_glare() {
    const TextureState texture_state = save_texture_state();
    glBindTexture(GL_TEXTURE_2D, GLuint(sun_sprite_texture()));
    glDisable(GL_TEXTURE_3D);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_ALWAYS);

    // The sun's direction in eye space is the first column. A test of direction, not
    // of visibility: a sun in front of the viewer but off screen still draws (and
    // takes its random values), so the sequence does not depend on the view.
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Offset and size both grow as 1 / -d when the sun nears the side of the view; a
    // sun more than four times as far to the side as ahead (76 degrees off the axis)
    // puts even the largest sprite well outside the view, so its depth is held there
    // and nothing grows without bound.
    const double lateral = std::sqrt(m[0] * m[0] + m[1] * m[1]) * astronomical_unit;
    const double d = std::min(m[2] * astronomical_unit, -0.25 * lateral);
    if (m[2] < 0.0) {
        glPushMatrix();
        glLoadIdentity();
        const double k = astronomical_unit * -glare_distance / d;
        glTranslated(m[0] * k, m[1] * k, -glare_distance);
        for (int i = 1; i <= 5; ++i) {
            const int r1 = random_next();
            const int r2 = random_next();
            glScalef(r2 > 16383 ? -1.0f : 1.0f, r1 > 16383 ? -1.0f : 1.0f, 1.0f);
            glRotatef(float(random_next() / 32767.0 * 360.0), 0.0f, 0.0f, 1.0f);
            const float s = float(i * i * glare_size / -d);
            glColor4f(1.0f, 0.95f, 0.83f, 0.5f);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 1);
            glVertex3f(-s, s, 0);
            glTexCoord2f(1, 1);
            glVertex3f(s, s, 0);
            glTexCoord2f(1, 0);
            glVertex3f(s, -s, 0);
            glTexCoord2f(0, 0);
            glVertex3f(-s, -s, 0);
            glEnd();
        }
        glPopMatrix();
    }
    restore_texture_state(texture_state);
}

int planet_pass_day(double) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, day_texture());
    glDisable(GL_BLEND);
    return 1;
}

int planet_pass_clouds(double) {
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, cloud_texture());
    glDisable(GL_TEXTURE_3D);
    glEnable(GL_TEXTURE_2D);
    return 1;
}

void draw_planet(double t) {
    const PlanetDrawRange* ranges = planet_ranges();
    const int range_count = planet_range_count();
    if (range_count == 0) return;
    const TextureState texture_state = save_texture_state();
    // The arrays point into the planet mesh only while it is drawn.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, planet_vertices());
    const VertexSpan span = planet_lock_span(ranges, range_count);
    glLockArraysEXT(span.first, span.count);

    const float no_ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, no_ambient);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);

    // Later passes cover exactly the front faces the first pass drew.
    for (const PassFn* pass = planet_passes; *pass; ++pass) {
        if ((*pass)(t))
            for (int r = 0; r < range_count; ++r) glDrawArrays(GLenum(ranges[r].mode), ranges[r].first, ranges[r].count);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_FALSE);
    }

    glUnlockArraysEXT();
    glPopClientAttrib();
    restore_texture_state(texture_state);
}
