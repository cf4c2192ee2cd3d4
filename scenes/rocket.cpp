// The rocket that eight scenes fly: the lit mesh with an optional sphere-mapped
// reflection, its exhaust of camera-facing glow sprites (a pulsing flame and a
// jittering smoke trail), and the scene clock its flight is measured from.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "assets/assets.h"
#include "core/random.h"
#include "gfx/gfx.h"
#include "glext/glext.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

// One exhaust sprite: offset along the rocket's axis behind the nozzle (units),
// half-size (units) and colour.
struct ExhaustSparkle {
    float z, size, r, g, b, a;
};
constexpr int exhaust_rows = 32;
constexpr float nozzle_z = 4.0f;   // where the exhaust starts, in mesh units

double clock_origin = 0.0;         // s; written by set_scene_clock from the layers
int rocket_reflection = -1;        // texture id on the hull, -1 for none
int reflection_map = 0;            // written by the ornament scene's loader step
ExhaustSparkle flame[exhaust_rows];  // written once at load, drawn additively
ExhaustSparkle smoke[exhaust_rows];  // written once at load, alpha-blended
// Direction toward the hull's key light in eye coordinates (w = 0): the rocket's own,
// from the viewer's upper left, unless a layer lends its sun for one drawing.
constexpr float own_key_light[4] = {-0.35f, 0.45f, 0.82f, 0.0f};
float key_light[4] = {own_key_light[0], own_key_light[1], own_key_light[2], 0.0f};
// The hull's tone: the metal's grey glow, the key light's strength, the highlight's viewer
// and a lamp at the eye; a layer may lend its own for its drawings (the look-at and the
// silo, whose hulls must read by their shading).
constexpr RocketHullTone own_tone = {1.0f, 1.0f, false, 0.0f};
RocketHullTone tone = own_tone;
// Screen units from which an exhaust sprite goes through the sprite buffer; 0: none does.
float exhaust_buffered_width = 0.0f;

const MeshChunk* rocket_root() { return static_cast<const MeshChunk*>(rocket_mesh()); }

// One exhaust sprite at (x, y, z) of half-size h in the row's colour, faded as the eye
// nears it: the trail streams toward the viewer when the rocket flies away, and a sprite
// around the eye would grey out the whole view. A sprite faded to nothing is not sent.
void draw_exhaust_sprite(GlowSampler& sampler, const float* m, float x, float y, float z, float h,
                         const ExhaustSparkle& row) {
    const float a = row.a * billboard_eye_fade(m, x, y, z, h);
    if (a <= 0.0f) return;
    draw_sampled_glow(sampler, m, x, y, z, h, row.r, row.g, row.b, a);
}

// The hull's own light rig, whatever lights the layer left: a white key light (with a
// chrome highlight), a cool fill from the lower right, an ambient term that follows
// the hull's colour and a grey sheen of the metal, all fixed to the eye. Every light the layer had on is turned off;
// the caller's attribute pop brings them back.
void light_rocket_hull() {
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (int i = 2; i < lights; ++i) glDisable(GLenum(GL_LIGHT0 + i));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float key_diffuse[4] = {0.85f * tone.key_gain, 0.85f * tone.key_gain, 0.8f * tone.key_gain, 1.0f};
    const float key_specular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    const float fill_position[4] = {0.6f, -0.35f, 0.7f, 0.0f};
    const float fill_diffuse[4] = {0.35f, 0.4f, 0.5f, 1.0f};
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, key_light);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, key_diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, key_specular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glLightfv(GL_LIGHT1, GL_POSITION, fill_position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, fill_diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, none);
    glLightfv(GL_LIGHT1, GL_AMBIENT, none);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 180.0f);
    if (tone.eye_lamp > 0.0f) {
        // A lamp at the eye, fading with the square of the distance: across a flat fin a
        // unit or two away the light's angle and reach change, so the fin is shaded.
        const float at_eye[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float lamp[4] = {0.9f * tone.eye_lamp, 0.9f * tone.eye_lamp, 1.0f * tone.eye_lamp, 1.0f};
        glLightfv(GL_LIGHT2, GL_POSITION, at_eye);
        glLightfv(GL_LIGHT2, GL_DIFFUSE, lamp);
        glLightfv(GL_LIGHT2, GL_SPECULAR, none);
        glLightfv(GL_LIGHT2, GL_AMBIENT, none);
        glLightf(GL_LIGHT2, GL_SPOT_CUTOFF, 180.0f);
        glLightf(GL_LIGHT2, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(GL_LIGHT2, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 0.3f);
        glEnable(GL_LIGHT2);
    }
    glPopMatrix();
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, tone.local_viewer ? GL_TRUE : GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const float specular[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40.0f);
    // A grey glow of the metal itself: the hull reads as painted steel, not deep blue.
    const float sheen[4] = {0.33f * tone.sheen, 0.35f * tone.sheen, 0.34f * tone.sheen, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, sheen);
    glEnable(GL_NORMALIZE);
}

}  // namespace

void set_rocket_key_light(const float* eye_direction) {
    const float* d = eye_direction ? eye_direction : own_key_light;
    for (int i = 0; i < 3; ++i) key_light[i] = d[i];
    key_light[3] = 0.0f;
}

void set_rocket_hull_tone(const RocketHullTone* hull_tone) { tone = hull_tone ? *hull_tone : own_tone; }

void set_rocket_exhaust_buffered(float width) { exhaust_buffered_width = width; }

void set_scene_clock(int time_ms) { clock_origin = time_ms * 0.001; }

double scene_seconds(int time_ms) { return time_ms * 0.001 - clock_origin; }

double rocket_depth(int time_ms, double speed, double offset) {
    return -(scene_seconds(time_ms) * speed + offset);
}

void set_rocket_reflection(int texture) { rocket_reflection = texture; }

int reflection_texture() { return reflection_map; }

void set_reflection_map(int texture) { reflection_map = texture; }

void draw_rocket(int time_ms, double speed, double offset) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const double t = scene_seconds(time_ms);
    place_rocket(t, speed, offset);
    glColor4f(0.2f, 0.2f, 0.4f, 0.75f);
    draw_rocket_hull();
    draw_rocket_exhaust(scene_seconds(time_ms));
    glPopAttrib();
}

void place_rocket(double t, double speed, double offset) {
    glTranslated(0, 0, -(t * speed + offset));
    glRotated(t * 30, 0, 0, 1);
}

void draw_rocket_hull() {
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    if (rocket_reflection == -1) {
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
    } else {
        // Lit colour x lit alpha + reflection x (1 - lit alpha): with the hull's
        // alpha of 0.75, a quarter of the surface colour is the reflection.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glBindTexture(GL_TEXTURE_2D, GLuint(rocket_reflection));
        glEnable(GL_TEXTURE_2D);
    }
    glDisable(GL_TEXTURE_3D);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    light_rocket_hull();
    // Ambient and diffuse both take the caller's colour, set here because tracking
    // only copies a colour given after it is switched on.
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    mesh_bind_vertices(rocket_root());
    mesh_draw_part(rocket_root(), 0);
    glPopClientAttrib();
}

namespace {

// The exhaust for draw_rocket_exhaust; still: the smoke unjittered and no random draw.
void draw_exhaust_rows(double t, bool still) {
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GlowSampler sampler;
    begin_glow_sampler(sampler, glow_texture(), glow_texture_small(), glow_small_size);
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_LIGHTING);

    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);

    // Smoke shivers by up to half a unit toward +x and +y each frame: two draws a row, x
    // first. The draws happen for every row, drawn or faded out, so the sequence after
    // a rocket is the same wherever the eye is.
    float jitter[exhaust_rows][2];
    for (float* j : jitter) {
        j[0] = still ? 0.0f : float(random_next()) / 32767.0f * 0.5f;
        j[1] = still ? 0.0f : float(random_next()) / 32767.0f * 0.5f;
    }
    const double pulse = 1.0 + 0.2 * std::cos(30.0 * t);
    auto flame_half = [pulse](const ExhaustSparkle& row) { return float(row.size * pulse); };

    // Where the layer asks for it and the buffer is wanted, the sprites at least the
    // layer's width (screen units) across (the near smoke, many rows each covering much
    // of the picture as the rocket passes the eye) go through the quarter-resolution
    // sprite buffer, soft enough there that the difference does not show. The layer
    // flies the rocket away from the eye, every sprite nearer than the nozzle, so the
    // buffer needs no occluders. The smoke is blended back to front: the buffer takes it from its
    // first wide row on and is composited before the narrower flames are added; the wide
    // flames are added inside it after the smoke.
    int first_buffered_smoke = exhaust_rows;
    bool wide_flame[exhaust_rows] = {};
    bool buffered = false;
    if (exhaust_buffered_width > 0.0f && sprite_buffer_wanted()) {
        float projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const float threshold = exhaust_buffered_width * picture_scale();
        for (int i = exhaust_rows - 1; i >= 0; --i) {
            const ExhaustSparkle& row = smoke[i];
            if (billboard_pixel_width(m, projection, float(viewport[2]), jitter[i][0], jitter[i][1],
                                      row.z + nozzle_z, row.size) >= threshold)
                first_buffered_smoke = i;
        }
        for (int i = 0; i < exhaust_rows; ++i)
            wide_flame[i] = billboard_pixel_width(m, projection, float(viewport[2]), 0, 0, flame[i].z + nozzle_z,
                                                  flame_half(flame[i])) >= threshold;
        buffered = first_buffered_smoke < exhaust_rows || std::find(wide_flame, wide_flame + exhaust_rows, true) !=
                                                              wide_flame + exhaust_rows;
    }
    if (!buffered) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        for (int i = 0; i < exhaust_rows; ++i)
            draw_exhaust_sprite(sampler, m, jitter[i][0], jitter[i][1], smoke[i].z + nozzle_z, smoke[i].size, smoke[i]);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glEnable(GL_BLEND);
        for (const ExhaustSparkle& row : flame) draw_exhaust_sprite(sampler, m, 0, 0, row.z + nozzle_z, flame_half(row), row);
        return;
    }
    sprite_blend(false);
    for (int i = 0; i < first_buffered_smoke; ++i)
        draw_exhaust_sprite(sampler, m, jitter[i][0], jitter[i][1], smoke[i].z + nozzle_z, smoke[i].size, smoke[i]);
    const bool in_buffer = begin_sprite_buffer(halo_sprite_scale);
    GlowSampler buffer_sampler;  // inside the buffer it measures buffer pixels
    begin_glow_sampler(buffer_sampler, glow_texture(), glow_texture_small(), glow_small_size);
    sprite_blend(false);
    for (int i = first_buffered_smoke; i < exhaust_rows; ++i)
        draw_exhaust_sprite(buffer_sampler, m, jitter[i][0], jitter[i][1], smoke[i].z + nozzle_z, smoke[i].size,
                            smoke[i]);
    sprite_blend(true);
    for (int i = 0; i < exhaust_rows; ++i)
        if (wide_flame[i]) draw_exhaust_sprite(buffer_sampler, m, 0, 0, flame[i].z + nozzle_z, flame_half(flame[i]), flame[i]);
    if (in_buffer) end_sprite_buffer();
    begin_glow_sampler(sampler, glow_texture(), glow_texture_small(), glow_small_size);
    sprite_blend(true);
    for (int i = 0; i < exhaust_rows; ++i)
        if (!wide_flame[i]) draw_exhaust_sprite(sampler, m, 0, 0, flame[i].z + nozzle_z, flame_half(flame[i]), flame[i]);
}

}  // namespace

void draw_rocket_exhaust(double t) { draw_exhaust_rows(t, false); }

void draw_rocket_still(int reflection) {
    const int layer_reflection = rocket_reflection;
    rocket_reflection = reflection;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glColor4f(0.2f, 0.2f, 0.4f, 0.75f);
    draw_rocket_hull();
    draw_exhaust_rows(0.0, true);
    glPopAttrib();
    rocket_reflection = layer_reflection;
}

int init_exhaust_tables() {
    for (int i = 0; i < exhaust_rows; ++i) {
        const double d = i * (1.0 / 31.0);
        const double e = 1.0 - d;
        // A blue core at the nozzle turning orange-red six units behind it, shrinking to nothing.
        flame[i] = {float(6 * d), float(e), float(0.1 * e + d), float(0.15 * e + 0.3 * d),
                    float(0.05 * d + e), 1.0f};
        // Grey smoke growing from half-size 1.6 to 5.6 over fourteen units, darkening and fading.
        const float grey = float(0.8 * e + 0.1 * d);
        smoke[i] = {float(14 * d), float(4 * (d + 0.4)), grey, grey, grey, float(e)};
    }
    return 1;
}

void use_rocket_perspective(float far_plane) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    load_perspective(45.0, 1.0, double(far_plane), double(4.0f / 3.0f));   // the float 4/3 it was drawn with
    glLoadIdentity();
}

void draw_rocket_crossing(int time_ms) {
    load_perspective(60, 1, 256);
    glLoadIdentity();
    glRotatef(90, 0, 1, 0);
    glTranslatef(25, 5, 0);
    draw_rocket(time_ms, 128, -128);
}
