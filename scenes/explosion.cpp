// The planet explodes: it turns for four seconds while a fireball swells out of
// Lapland, then it is gone and its pieces fly apart around a core of red fire,
// among sparks. Lengths in metres, times in seconds from the scene's first frame.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gfx/gfx.h"
#include "glext/glext.h"
#include "procgen/procgen.h"
#include "scenes/earth_frame.h"
#include "scenes/scenes.h"

namespace {

const MeshChunk* debris_root() { return static_cast<const MeshChunk*>(debris_mesh()); }

// The planet in front of the halo, while detonate_planet draws it: centre in eye
// coordinates and radius (m); radius 0 when there is none.
float halo_occluder[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// Glow sprites drawn additively, depth-tested but not written.
void begin_glow_sprites() {
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, glow_texture());
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
}

}  // namespace

void set_fire_light() {
    const float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};   // a point light at the planet's centre
    const float diffuse[4] = {1.0f, 0.3f, 0.1f, 1.0f};
    const float ambient[4] = {0.06f, 0.09f, 0.15f, 1.0f};
    enable_light(GL_LIGHT5, position, diffuse, ambient);
}

void draw_debris() {
    const MeshChunk* mesh = debris_root();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);   // the rocks' arrays end with them
    mesh_bind_vertices(mesh);
    mesh_lock_vertices(mesh);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    // Rescaled, not renormalised: the rocks' shortened normals keep their burnt side dark.
    glEnable(GL_RESCALE_NORMAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    for (int i = 0; i < debris_piece_count; ++i) {
        const DebrisPiece& p = debris_pieces()[i];
        glPushMatrix();
        glTranslated(p.x, p.y, p.z);
        glScaled(p.scale, p.scale, p.scale);
        glRotated(p.angle, p.ax, p.ay, p.az);
        mesh_draw_part(mesh, p.part);
        glPopMatrix();
    }
    mesh_unlock_vertices(mesh);
    glPopClientAttrib();

    glDisable(GL_RESCALE_NORMAL);
    glDisable(GL_CULL_FACE);
    begin_glow_sprites();
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < spark_count; ++i) {
        const Spark& s = sparks()[i];
        draw_glow_sprite(m, s.x, s.y, s.z, s.half_size, s.r, s.g, s.b, s.a);
    }
}

void draw_halo(const HaloPoint* points, int bands, double size_factor, float r, float g, float b, float a) {
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    begin_glow_sprites();
    // The halo's flat sprites are much larger than the planet's curvature allows: a depth
    // test would cut each along a hard circle. Each is faded by how far the planet hides it.
    glDisable(GL_DEPTH_TEST);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Hundreds of sprites, most covering the screen, with nothing to hide them but the
    // planet's fade. On software rasterisers the sprites at least buffered_width pixels
    // wide add up in the quarter-resolution sprite buffer (soft enough there that the
    // difference cannot be seen), added to the frame once; the narrower ones, sharp, are
    // drawn directly after it. Added light does not depend on the order.
    const float buffered_width = 160.0f * picture_scale();  // 160 screen units, in pixels
    const int count = halo_point_count(bands);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto draw_sprites = [&](bool wide) {
        sprite_blend(true);
        GlowSampler sampler;  // inside the buffer it measures buffer pixels
        begin_glow_sampler(sampler, glow_texture(), glow_texture_small(), glow_small_size);
        for (int i = 0; i < count; ++i) {
            const HaloPoint& p = points[i];
            const float half = float(p.size * size_factor);
            const float width = billboard_pixel_width(m, projection, float(viewport[2]), p.x, p.y, p.z, half);
            if ((width >= buffered_width) != wide) continue;
            const float shown = a * billboard_sphere_visibility(m, p.x, p.y, p.z, half, halo_occluder);
            if (shown > 0.0f) draw_sampled_glow(sampler, m, p.x, p.y, p.z, half, r, g, b, shown);
        }
    };
    // Without the buffer both groups are drawn directly.
    (void)begin_sprite_buffer(halo_sprite_scale);
    draw_sprites(true);
    end_sprite_buffer();
    draw_sprites(false);
    glEnable(GL_DEPTH_TEST);
}

void draw_fireball(double t) {
    // At the first instant the fireball is a point and its sprite size unbounded
    // (1.1 / 0): nothing is drawn until it has grown.
    const double scale = fireball_scale(t);
    if (!(scale > 0.0)) return;
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glTranslated(0.0, 0.0, -earth_radius * fireball_depth(t));
    glScaled(scale, scale, scale);
    glDepthRange(0.0, 0.9);
    const double factor = std::max(3.0, 1.1 / scale);
    const float alpha = float(std::clamp(4.0 - t, 0.0, 1.0));   // full until 3 s, gone at 4 s
    // From 4 s on the sprites add alpha 0 x colour, exactly nothing, over most of the
    // screen: skipping them leaves every pixel as it is and saves the fill.
    if (alpha > 0.0f) draw_halo(halo_points(), halo_bands, factor, 1.0f, 0.5f, 0.2f, alpha);
    glDepthFunc(GL_LESS);
    glDepthRange(0.0, 1.0);
}

void draw_burning_debris() {
    set_fire_light();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_LIGHTING);
    glColor4f(0.5f, 0.5f, 0.6f, 1.0f);
    draw_debris();
}

void detonate_planet(double t, double dt) {
    if (t < 4.0)
        draw_planet(t);
    else
        draw_burning_debris();
    if (t < 5.0) {
        if (t < 4.0) {
            float m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            halo_occluder[0] = m[12], halo_occluder[1] = m[13], halo_occluder[2] = m[14];
            halo_occluder[3] = float(earth_radius * std::sqrt(double(m[0] * m[0] + m[4] * m[4] + m[8] * m[8])));
        }
        place_on_surface(home_a, home_b);
        draw_fireball(t);
        halo_occluder[3] = 0.0f;
    }
    if (t >= 4.0) move_debris(dt);
}

int layer_earth_explosion(int, int, int scene_start, int time_ms, int frame_ms) {
    (void)is_new_scene(scene_start, time_ms);
    begin_earth_frame();
    const double t = earth_scene_seconds(time_ms);
    camera_spin(t);
    glPushMatrix();
    orient_sunlight(t, year_phase, 0.5);
    set_planet_lights();
    draw_sun_glare();
    glPopMatrix();
    detonate_planet(t, frame_ms * 0.001);
    glPopAttrib();
    return 0;
}
