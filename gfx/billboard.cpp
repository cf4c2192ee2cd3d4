// The camera-facing sprite: a quad spanned by the eye's x and y axes expressed
// in the current object coordinates (the first two rows of the modelview).
#include <algorithm>
#include <cmath>

#include "gfx/gfx.h"

void draw_billboard_quad(const float* m, float x, float y, float z, float h, float r, float g, float b,
                         float a) {
    const float rx = m[0] * h, ry = m[4] * h, rz = m[8] * h;  // h * right
    const float ux = m[1] * h, uy = m[5] * h, uz = m[9] * h;  // h * up
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x - (rx + ux), y - (ry + uy), z - (rz + uz));
    glTexCoord2f(1, 0);
    glVertex3f(x + (rx - ux), y + (ry - uy), z + (rz - uz));
    glTexCoord2f(1, 1);
    glVertex3f(x + (rx + ux), y + (ry + uy), z + (rz + uz));
    glTexCoord2f(0, 1);
    glVertex3f(x + (ux - rx), y + (uy - ry), z + (uz - rz));
    glEnd();
}

void billboard_corners(const float* m, float x, float y, float z, float h, float r, float g, float b, float a,
                       BillboardCorner* out) {
    const float rx = m[0] * h, ry = m[4] * h, rz = m[8] * h;
    const float ux = m[1] * h, uy = m[5] * h, uz = m[9] * h;
    out[0] = {0, 0, r, g, b, a, x - (rx + ux), y - (ry + uy), z - (rz + uz)};
    out[1] = {1, 0, r, g, b, a, x + (rx - ux), y + (ry - uy), z + (rz - uz)};
    out[2] = {1, 1, r, g, b, a, x + (rx + ux), y + (ry + uy), z + (rz + uz)};
    out[3] = {0, 1, r, g, b, a, x + (ux - rx), y + (uy - ry), z + (uz - rz)};
}

namespace {

// Client arrays for corners: texture, colour and vertex from the record, every other
// array off. The caller has pushed the client vertex-array state.
void point_at_corners(const BillboardCorner* c) {
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    constexpr GLsizei stride = sizeof(BillboardCorner);
    glTexCoordPointer(2, GL_FLOAT, stride, &c[0].s);
    glColorPointer(4, GL_FLOAT, stride, &c[0].r);
    glVertexPointer(3, GL_FLOAT, stride, &c[0].x);
}

// Eye coordinates of object point (x, y, z) under modelview m.
void eye_point(const float* m, float x, float y, float z, float* e) {
    e[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    e[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    e[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// A length h of object units in eye units: the modelview's scale is the length of its first row.
float eye_length(const float* m, float h) { return h * std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]); }

}  // namespace

void draw_billboard_batch(const BillboardCorner* corners, int quads) {
    if (quads <= 0) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    point_at_corners(corners);
    glDrawArrays(GL_QUADS, 0, quads * 4);
    glPopClientAttrib();
}

namespace {

// The glow octagon in the sprite's own units (-1 .. 1 across): the square with its corners
// cut along the tangents of the inscribed disc at 45 degrees, k = tan(22.5 degrees).
constexpr float octagon_k = 0.41421356f;
constexpr float octagon_u[8] = {-octagon_k, octagon_k, 1, 1, octagon_k, -octagon_k, -1, -1};
constexpr float octagon_v[8] = {-1, -1, -octagon_k, octagon_k, 1, 1, octagon_k, -octagon_k};

// Triangles of the first max_glow_batch octagons of a batch, six fanned from corner 0.
constexpr int max_glow_batch = 4096;
GLushort octagon_indices[max_glow_batch * 18];
int octagon_indices_built = 0;

void build_octagon_indices(int sprites) {
    for (int i = octagon_indices_built; i < sprites; ++i)
        for (int t = 0; t < 6; ++t) {
            GLushort* out = &octagon_indices[(i * 6 + t) * 3];
            out[0] = GLushort(i * 8);
            out[1] = GLushort(i * 8 + t + 1);
            out[2] = GLushort(i * 8 + t + 2);
        }
    if (sprites > octagon_indices_built) octagon_indices_built = sprites;
}

}  // namespace

void glow_corners(const float* m, float x, float y, float z, float h, float r, float g, float b, float a,
                  BillboardCorner* out) {
    const float rx = m[0] * h, ry = m[4] * h, rz = m[8] * h;
    const float ux = m[1] * h, uy = m[5] * h, uz = m[9] * h;
    for (int i = 0; i < 8; ++i) {
        const float u = octagon_u[i], v = octagon_v[i];
        out[i] = {0.5f * (u + 1.0f), 0.5f * (v + 1.0f), r, g, b, a,
                  x + u * rx + v * ux, y + u * ry + v * uy, z + u * rz + v * uz};
    }
}

void draw_glow_sprite(const float* m, float x, float y, float z, float h, float r, float g, float b, float a) {
    BillboardCorner c[8];
    glow_corners(m, x, y, z, h, r, g, b, a, c);
    glColor4f(r, g, b, a);
    glBegin(GL_POLYGON);
    for (const BillboardCorner& v : c) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void draw_glow_batch(const BillboardCorner* corners, int sprites) {
    if (sprites <= 0) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    for (int first = 0; first < sprites; first += max_glow_batch) {
        const int n = std::min(max_glow_batch, sprites - first);
        build_octagon_indices(n);
        point_at_corners(corners + first * 8);
        glDrawElements(GL_TRIANGLES, n * 18, GL_UNSIGNED_SHORT, octagon_indices);
    }
    glPopClientAttrib();
}

float billboard_pixel_width(const float* m, const float* projection, float viewport_width, float x, float y,
                            float z, float h) {
    // Eye depth of the centre and the half-size in eye units; projection[0] maps eye x
    // at depth 1 to normalised device x (-1 .. 1 across the viewport).
    float e[3];
    eye_point(m, x, y, z, e);
    if (!(e[2] < 0.0f)) return 1e30f;  // at or behind the eye: as large as it gets
    return eye_length(m, h) * projection[0] * viewport_width / -e[2];
}

void begin_glow_sampler(GlowSampler& sampler, GLuint large, GLuint small, int small_size) {
    glGetFloatv(GL_PROJECTION_MATRIX, sampler.projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    sampler.viewport_width = float(viewport[2]);
    sampler.large = large;
    sampler.small = small;
    // The threshold is in screen units, as the picture scales: every size picks the
    // texture the 640 x 480 picture picks for the same sprite.
    sampler.small_size = float(small_size) * picture_scale();
    sampler.bound = large;
    glBindTexture(GL_TEXTURE_2D, large);
}

void draw_sampled_glow(GlowSampler& sampler, const float* m, float x, float y, float z, float h, float r, float g,
                       float b, float a) {
    const float width = billboard_pixel_width(m, sampler.projection, sampler.viewport_width, x, y, z, h);
    const GLuint texture = width >= sampler.small_size ? sampler.small : sampler.large;
    if (texture != sampler.bound) {
        glBindTexture(GL_TEXTURE_2D, texture);
        sampler.bound = texture;
    }
    draw_glow_sprite(m, x, y, z, h, r, g, b, a);
}

void begin_screen_2d() { begin_screen_2d(screen_width, screen_height); }

void begin_screen_2d(double width, double height) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

float billboard_eye_fade(const float* m, float x, float y, float z, float h) {
    // Distance and half-size in eye units, so scaled frames fade alike.
    float e[3];
    eye_point(m, x, y, z, e);
    const float ex = e[0], ey = e[1], ez = e[2];
    const float half = eye_length(m, h);
    if (!(half > 0.0f)) return 1.0f;
    const float distance = std::sqrt(ex * ex + ey * ey + ez * ez);
    // 0 with the eye inside the sprite, 1 from fade_end half-sizes away, smooth between.
    constexpr float fade_end = 6.0f;
    const float u = (distance / half - 1.0f) / (fade_end - 1.0f);
    if (u <= 0.0f) return 0.0f;
    if (u >= 1.0f) return 1.0f;
    return u * u * (3.0f - 2.0f * u);
}

namespace {

float smooth_unit(float u) {
    if (u <= 0.0f) return 0.0f;
    if (u >= 1.0f) return 1.0f;
    return u * u * (3.0f - 2.0f * u);
}

}  // namespace

float billboard_sphere_visibility(const float* m, float x, float y, float z, float h, const float* sphere) {
    const float r = sphere[3];
    if (!(r > 0.0f)) return 1.0f;
    float e[3];
    eye_point(m, x, y, z, e);
    const float cx = e[0], cy = e[1], cz = e[2];
    const float half = eye_length(m, h);
    const float length = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (!(half > 0.0f) || !(length > 0.0f)) return 1.0f;
    // The ray from the eye through the centre: where it passes the sphere's centre
    // (along it, tc) and how far from it (d).
    const float px = sphere[0], py = sphere[1], pz = sphere[2];
    const float tc = (px * cx + py * cy + pz * cz) / length;
    if (tc <= 0.0f) return 1.0f;   // the sphere lies behind the eye
    const float d2 = std::max(0.0f, px * px + py * py + pz * pz - tc * tc);
    const float d = std::sqrt(d2);
    // Off the silhouette by one half-size: whole; on its edge: half.
    const float edge = smooth_unit((d - (r - half)) / (2.0f * half));
    if (d >= r) return edge;
    // Inside the silhouette: whole a half-size in front of the near surface, nothing
    // a half-size behind it.
    const float front = tc - std::sqrt(r * r - d2);
    return std::max(edge, smooth_unit(0.5f + (front - length) / (2.0f * half)));
}
