// The Earth's content: a sphere mesh for an equirectangular map, the day, cloud and
// sun textures, the scattered debris and sparks of the explosion and the fireball
// halo. Lengths in metres; the north pole is +z, the map's left column at -180 deg.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/random.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr float planet_radius = 6378160.0f;     // mesh radius (m)
constexpr double camera_radius = 6378159.8091986;  // the scenes' R (m), also the scatter's

// Written by build_planet_mesh and init_earth only; read by the planet renderer.
PlanetVertex* vertices = nullptr;   // malloc'd, grown by append_planet_triangles
int vertex_total = 0;
PlanetDrawRange* ranges = nullptr;  // malloc'd
int range_total = 0;

GLuint textures[3];                 // day, clouds, sun sprite (0 before init_earth)
DebrisPiece pieces[debris_piece_count];
Spark spark_table[spark_count];
HaloPoint* halo = nullptr;          // malloc'd by build_halo_points, lives until exit

// A value in [0, 1] from the program's sequence.
double unit_draw() { return random_next() / 32767.0; }

// Unit direction of polar angle theta from +z and azimuth phi from +x toward +y.
void direction(double theta, double phi, double out[3]) {
    out[0] = std::sin(theta) * std::cos(phi);
    out[1] = std::sin(theta) * std::sin(phi);
    out[2] = std::cos(theta);
}

// A uniformly random unit direction from two draws: phi first, then theta.
void random_direction(double out[3]) {
    const double phi = unit_draw() * 2.0 * pi;
    const double theta = std::acos(2.0 * unit_draw() - 1.0);
    direction(theta, phi, out);
}

const MeshChunk* debris_root() { return static_cast<const MeshChunk*>(debris_mesh()); }

}  // namespace

int ring_points(int i, int bands) { return int(std::lround(2.0 * bands * std::sin(i * pi / bands))) + 1; }

void planet_vertex(PlanetVertex& out, double radius, int k, int c, int bands) {
    const double theta = c * pi / bands;
    const int n = ring_points(c, bands);
    // The seam (k = n) takes the angle of k = 0: 2 pi would not give sin = 0 exactly,
    // and the ring would not close on the very same position.
    const double phi = 2.0 * pi * (k % n) / n;
    double d[3];
    direction(theta, phi, d);
    out.s = float(double(k) / n);
    out.t = float(double(c) / bands);
    out.nx = float(d[0]);
    out.ny = float(d[1]);
    out.nz = float(d[2]);
    out.x = float(radius * d[0]);
    out.y = float(radius * d[1]);
    out.z = float(radius * d[2]);
}

PlanetVertex* emit_planet_band(PlanetVertex* out, double radius, int error, int c, int bands) {
    const int a = ring_points(c, bands), b = ring_points(c + 1, bands);
    int i = 0, j = 0;
    while (i + j < a + b) {
        planet_vertex(*out++, radius, i, c, bands);
        planet_vertex(*out++, radius, j, c + 1, bands);
        if (error >= b) {
            error -= b;
            ++i;
            planet_vertex(*out++, radius, i, c, bands);
        } else {
            error += a;
            ++j;
            planet_vertex(*out++, radius, j, c + 1, bands);
        }
    }
    return out;
}

int append_planet_triangles(const PlanetVertex* source, int mode, int count) {
    auto* grown = static_cast<PlanetVertex*>(std::realloc(vertices, sizeof(PlanetVertex) * size_t(vertex_total + count)));
    if (!grown) return 0;
    vertices = grown;
    std::memcpy(vertices + vertex_total, source, sizeof(PlanetVertex) * size_t(count));
    if (range_total > 0 && ranges[range_total - 1].mode == mode) {
        ranges[range_total - 1].count += count;
    } else {
        auto* more = static_cast<PlanetDrawRange*>(std::realloc(ranges, sizeof(PlanetDrawRange) * size_t(range_total + 1)));
        if (!more) return 0;
        ranges = more;
        ranges[range_total++] = {mode, vertex_total, count};
    }
    vertex_total += count;
    return 1;
}

int build_planet_mesh(float radius, int bands) {
    // A rebuild starts from an empty mesh instead of appending a second sphere.
    vertex_total = 0;
    range_total = 0;
    int widest = 0;
    for (int c = 0; c <= bands; ++c) widest = std::max(widest, ring_points(c, bands));
    auto* scratch = static_cast<PlanetVertex*>(std::malloc(sizeof(PlanetVertex) * size_t(2 * widest * 3)));
    if (!scratch) return 0;
    int ok = 1;
    for (int c = 0; c < bands && ok; ++c) {
        const int e = c == 0 ? ring_points(1, bands)
                    : c == bands - 1 ? 0
                    : (ring_points(c, bands) + ring_points(c + 1, bands)) / 2;
        PlanetVertex* end = emit_planet_band(scratch, radius, e, c, bands);
        const int count = int(end - scratch);
        // The pole takes the mean s of the two ring vertices of its triangle, so the
        // polar cap's texture fans out without a twist.
        for (int v = 0; v < count; v += 3) {
            if (c == 0) scratch[v].s = (scratch[v + 1].s + scratch[v + 2].s) * 0.5f;
            if (c == bands - 1) scratch[v + 1].s = (scratch[v].s + scratch[v + 2].s) * 0.5f;
        }
        ok = append_planet_triangles(scratch, GL_TRIANGLES, count);
    }
    std::free(scratch);
    return ok;
}

const PlanetVertex* planet_vertices() { return vertices; }
int planet_vertex_count() { return vertex_total; }
const PlanetDrawRange* planet_ranges() { return ranges; }
int planet_range_count() { return range_total; }

GLenum gl_format_for_components(int components) {
    switch (components) {
        case 1: return GL_LUMINANCE;
        case 2: return GL_LUMINANCE_ALPHA;
        case 3: return GL_RGB;
        case 4: return GL_RGBA;
        default: return 0;
    }
}

int upload_planet_texture(GLuint name, const HeadedImage& image) {
    glGetError();
    glBindTexture(GL_TEXTURE_2D, name);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    if (!anisotropic_filtering_breaks_driver()) set_max_anisotropy(GL_TEXTURE_2D);
    const GLenum format = gl_format_for_components(int(image.bytes_per_pixel));
    gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(format), GLsizei(image.width), GLsizei(image.height), format,
                      GL_UNSIGNED_BYTE, image.pixels);
    return glGetError() == GL_NO_ERROR ? 1 : 0;
}

GLuint day_texture() { return textures[0]; }
GLuint cloud_texture() { return textures[1]; }
int sun_sprite_texture() { return int(textures[2]); }

int scatter_debris_and_sparks() {
    const double r = camera_radius;
    const int parts = mesh_part_count(debris_root());
    for (DebrisPiece& p : pieces) {
        double d[3];
        random_direction(d);
        const double distance = unit_draw() * 0.75 * r;
        p.x = distance * d[0];
        p.y = distance * d[1];
        p.z = distance * d[2];
        p.scale = 10000.0 + unit_draw() * 90000.0;
        // Along the unit direction rather than position / |position|, which is 0 / 0
        // for a piece drawn at the centre; every other draw gives the same velocity.
        const double speed = 50000.0 * (1.0 + unit_draw());
        p.vx = speed * d[0];
        p.vy = speed * d[1];
        p.vz = speed * d[2];
        p.angle = unit_draw() * 6.2831855;
        p.spin = unit_draw() * 50.265484;
        const double alpha = unit_draw() * 2.0 * pi;
        p.ax = std::cos(alpha);
        p.ay = std::sin(alpha);
        p.az = 0.0;
        const int draw = random_next();
        p.part = parts > 0 ? draw % parts : 0;
    }
    for (Spark& s : spark_table) {
        double d[3];
        random_direction(d);
        const double distance = unit_draw() * 0.4 * r;
        s.x = float(distance * d[0]);
        s.y = float(distance * d[1]);
        s.z = float(distance * d[2]);
        s.half_size = float(500000.0 + unit_draw() * 1000000.0);
        s.r = 1.0f;
        s.g = 0.4f;
        s.b = 0.2f;
        s.a = 0.8f;
    }
    return 1;
}

int halo_point_count(int bands) {
    int total = 0;
    for (int i = 0; i <= bands; ++i) total += ring_points(i, bands);
    return total;
}

int build_halo_points(HaloPoint** out, int bands, double radius) {
    auto* points = static_cast<HaloPoint*>(std::malloc(sizeof(HaloPoint) * size_t(halo_point_count(bands))));
    if (!points) return 0;
    *out = points;
    const double size = radius * double(6.2831854820251465f) / bands;
    HaloPoint* p = points;
    for (int i = 0; i <= bands; ++i) {
        const double theta = i * pi / bands;
        const int n = ring_points(i, bands);
        for (int k = 0; k < n; ++k) {
            const double phi = 2.0 * pi * k / n;
            p->x = float(radius * std::cos(phi) * std::sin(theta));
            p->y = float(radius * std::sin(phi) * std::sin(theta));
            p->z = float(radius * std::cos(theta));
            p->size = float(size);
            ++p;
        }
    }
    return 1;
}

DebrisPiece* debris_pieces() { return pieces; }
const Spark* sparks() { return spark_table; }
const HaloPoint* halo_points() { return halo; }

int init_earth() {
    glGetError();
    glGenTextures(3, textures);
    if (glGetError() != GL_NO_ERROR) return 0;
    if (!build_planet_mesh(planet_radius, 30)) return 0;
    if (!upload_planet_texture(textures[0], *day_map_image())) return 0;
    if (!upload_planet_texture(textures[1], *cloud_map_image())) return 0;
    if (!upload_planet_texture(textures[2], *sun_sprite_image())) return 0;
    if (!scatter_debris_and_sparks()) return 0;
    return build_halo_points(&halo, halo_bands, camera_radius);
}
