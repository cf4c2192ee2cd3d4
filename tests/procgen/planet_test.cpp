// The planet content: ring counts, the sphere mesh and its seams and poles, the
// halo, the scattered debris and sparks and the random values they take, the
// textures in a real GL context and the embedded debris mesh.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "tests/gl_context.h"

namespace {

// Sphere radius for the halo, and the base of the distance limits for debris and sparks. It is
// about 0.2 below the 6378160 given to the mesh tests.
constexpr double big_r = 6378159.8091986;

const MeshChunk* debris_root() { return static_cast<const MeshChunk*>(debris_mesh()); }

// Seeds the sequence as the noise textures leave it: 0xDEADBEEF, then 32 768 draws.
void seed_like_noise_textures() {
    random_seed(0xDEADBEEF);
    for (int i = 0; i < 32768; ++i) (void)random_next();
}

// Compares exactly, without a tolerance: vertices that share a place must get identical
// coordinates, or a crack could show between them.
bool same_position(const PlanetVertex& a, const PlanetVertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

TEST(RingPoints, PolesHoldOnePointAndTheEquatorSixtyOne) {
    for (int n : {1, 2, 7, 15, 30, 64}) {
        EXPECT_EQ(ring_points(0, n), 1) << n;
        EXPECT_EQ(ring_points(n, n), 1) << n;
    }
    // The values fit round(60 * sin(pi * i / 30)) + 1: ring 3 gives round(18.54) + 1 = 20. The
    // extra point is the seam, which repeats the ring's first position.
    const int counts[] = {1, 7, 13, 20, 25, 31, 36, 41, 46, 50, 53, 56, 58, 60, 61, 61};
    for (int i = 0; i <= 15; ++i) {
        EXPECT_EQ(ring_points(i, 30), counts[i]) << i;
        EXPECT_EQ(ring_points(30 - i, 30), counts[i]) << i;   // mirrored below the equator
    }
}

TEST(PlanetMesh, SevenThousandFiftySixVerticesInOneTriangleRange) {
    ASSERT_EQ(build_planet_mesh(6378160.0f, 30), 1);
    // 7056 vertices are 2352 triangles. That equals the point counts of both rings of a band,
    // added up over the 30 bands; the first band gives 1 + 7 = 8.
    EXPECT_EQ(planet_vertex_count(), 7056);
    ASSERT_EQ(planet_range_count(), 1);
    EXPECT_EQ(planet_ranges()[0].mode, GL_TRIANGLES);
    EXPECT_EQ(planet_ranges()[0].first, 0);
    EXPECT_EQ(planet_ranges()[0].count, 7056);
    // A rebuild replaces the sphere instead of adding a second one.
    ASSERT_EQ(build_planet_mesh(6378160.0f, 30), 1);
    // An appending build would report 14112 here.
    EXPECT_EQ(planet_vertex_count(), 7056);
    EXPECT_EQ(planet_range_count(), 1);
}

TEST(PlanetMesh, PolarCapsHaveEightTrianglesFanningWithoutATwist) {
    ASSERT_EQ(build_planet_mesh(6378160.0f, 30), 1);
    const PlanetVertex* v = planet_vertices();
    const int total = planet_vertex_count();
    // Band 0 comes first: 8 triangles, each with the north pole first.
    for (int tri = 0; tri < 8; ++tri) {
        const PlanetVertex* p = v + tri * 3;
        EXPECT_EQ(p[0].t, 0.0f) << tri;
        EXPECT_EQ(p[0].z, 6378160.0f) << tri;
        // Each cap triangle has its own pole vertex, with s halfway between its two ring vertices.
        // One shared s for the pole would pull the texture sideways in most of the fan.
        EXPECT_FLOAT_EQ(p[0].s, (p[1].s + p[2].s) * 0.5f) << tri;
    }
    // Vertex 24 is the first after the cap's 8 * 3. Its t of 1/30 and the next one's 2/30 show a
    // triangle spanning rings 1 and 2.
    EXPECT_FLOAT_EQ(v[24].t, 1.0f / 30);   // the next triangle belongs to band 1
    EXPECT_FLOAT_EQ(v[25].t, 2.0f / 30);
    // Band 29 comes last: 8 triangles with the south pole second.
    for (int tri = 0; tri < 8; ++tri) {
        const PlanetVertex* p = v + total - 24 + tri * 3;
        EXPECT_EQ(p[1].t, 1.0f) << tri;
        EXPECT_EQ(p[1].z, -6378160.0f) << tri;
        EXPECT_FLOAT_EQ(p[1].s, (p[0].s + p[2].s) * 0.5f) << tri;
    }
    // The first triangle of each cap has two vertices at the pole and no area.
    EXPECT_TRUE(same_position(v[0], v[2]));
    // The last cap starts at total - 24, so these are the second and third vertices of its first
    // triangle.
    EXPECT_TRUE(same_position(v[total - 23], v[total - 22]));
}

TEST(PlanetMesh, EveryRingEndsWithASeamVertexAtItsFirstPosition) {
    ASSERT_EQ(build_planet_mesh(6378160.0f, 30), 1);
    const PlanetVertex* v = planet_vertices();
    // The poles are left out: they hold a single point, so they have no first and seam pair to
    // compare.
    for (int c = 1; c < 30; ++c) {
        // t is matched by exact equality below, so it is divided in double and then narrowed to
        // float. Another rounding might match no vertex, and the null checks would fail.
        const float t = float(double(c) / 30);
        const PlanetVertex* first = nullptr;
        const PlanetVertex* seam = nullptr;
        for (int i = 0; i < planet_vertex_count(); ++i) {
            if (v[i].t != t) continue;
            // Ring vertices are repeated from triangle to triangle, so the first match is enough.
            if (v[i].s == 0.0f && !first) first = v + i;
            if (v[i].s == 1.0f && !seam) seam = v + i;
        }
        ASSERT_NE(first, nullptr) << c;
        ASSERT_NE(seam, nullptr) << c;
        EXPECT_TRUE(same_position(*first, *seam)) << c;
        EXPECT_EQ(first->nx, seam->nx) << c;
    }
}

// A radius of 1 lets the area and distance tolerances be plain absolute numbers.
TEST(PlanetMesh, TrianglesFaceOutwardAndLieOnTheSphere) {
    ASSERT_EQ(build_planet_mesh(1.0f, 30), 1);
    const PlanetVertex* v = planet_vertices();
    int outward = 0, degenerate = 0;
    for (int i = 0; i < planet_vertex_count(); i += 3) {
        const double ux = v[i + 1].x - v[i].x, uy = v[i + 1].y - v[i].y, uz = v[i + 1].z - v[i].z;
        const double wx = v[i + 2].x - v[i].x, wy = v[i + 2].y - v[i].y, wz = v[i + 2].z - v[i].z;
        // Cross product of the two edges leaving the first corner; for counter-clockwise corners
        // it points towards the viewer.
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        // The sum of the corners points from the sphere's centre through the triangle. Only the
        // sign of the dot product matters, so the sum is not divided by 3.
        const double dot = nx * (v[i].x + v[i + 1].x + v[i + 2].x) + ny * (v[i].y + v[i + 1].y + v[i + 2].y) +
                           nz * (v[i].z + v[i + 1].z + v[i + 2].z);
        // Triangles without area are counted apart, since rounding alone would decide the sign of
        // their dot product.
        if (std::sqrt(nx * nx + ny * ny + nz * nz) < 1e-9) ++degenerate;
        else if (dot > 0) ++outward;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::sqrt(v[i + k].x * v[i + k].x + v[i + k].y * v[i + k].y + v[i + k].z * v[i + k].z),
                        1.0, 1e-6);
    }
    EXPECT_EQ(degenerate, 2);                       // the first triangle of each cap
    // With 2352 triangles, 2350 must face outward.
    EXPECT_EQ(outward, planet_vertex_count() / 3 - 2);   // counter-clockwise seen from outside
}

TEST(HaloPoints, ThreeHundredTwoPointsOnTheSphere) {
    EXPECT_EQ(halo_point_count(15), 302);
    HaloPoint* points = nullptr;
    ASSERT_EQ(build_halo_points(&points, 15, big_r), 1);
    ASSERT_NE(points, nullptr);
    // Point size is the circumference over 15, about 2.67 million. The float value of 2 pi is
    // widened on purpose of the exact comparison below: a more precise pi could round to another
    // float.
    const float size = float(big_r * double(6.2831854820251465f) / 15);
    for (int i = 0; i < 302; ++i) {
        const double r = std::sqrt(double(points[i].x) * points[i].x + double(points[i].y) * points[i].y +
                                   double(points[i].z) * points[i].z);
        // Floats of this magnitude are 0.5 apart, so rounded coordinates can miss the radius by a
        // fraction of a unit.
        EXPECT_NEAR(r, big_r, 2.0) << i;
        EXPECT_EQ(points[i].size, size) << i;
    }
    EXPECT_FLOAT_EQ(points[0].z, float(big_r));     // ring 0, the north pole
    EXPECT_FLOAT_EQ(points[301].z, float(-big_r));  // ring 15, the south pole
    // The builder allocates the array and the caller owns it; it is released with free, not
    // delete.
    std::free(points);
}

TEST(DebrisAndSparks, TakeExactly1052ValuesAndNoNaN) {
    seed_like_noise_textures();
    ASSERT_EQ(scatter_debris_and_sparks(), 1);
    // Drawn straight after the scatter, this value marks where the sequence stands. Replaying the
    // seed with 1052 draws must lead to the same value, so one draw more or less in the scatter
    // shifts the sequence and shows up here.
    const int next = random_next();
    seed_like_noise_textures();
    for (int i = 0; i < 1052; ++i) (void)random_next();
    EXPECT_EQ(next, random_next());

    int parts[2] = {0, 0};
    for (int i = 0; i < debris_piece_count; ++i) {
        const DebrisPiece& p = debris_pieces()[i];
        const double fields[] = {p.x, p.y, p.z, p.scale, p.vx, p.vy, p.vz, p.ax, p.ay, p.az, p.angle, p.spin};
        for (double f : fields) EXPECT_TRUE(std::isfinite(f)) << i;
        const double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy + p.vz * p.vz);
        EXPECT_GE(speed, 50000.0 - 1e-6) << i;
        EXPECT_LE(speed, 100000.0 + 1e-6) << i;
        const double distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        EXPECT_LE(distance, 0.75 * big_r + 1) << i;
        // Near the centre the position gives no usable direction, and the division below would
        // blow up.
        if (distance > 1) {
            // The dot product over both lengths is the cosine of the angle between position and
            // velocity; 1 means the piece flies straight away from the centre.
            EXPECT_NEAR((p.x * p.vx + p.y * p.vy + p.z * p.vz) / (distance * speed), 1.0, 1e-9) << i;
        }
        EXPECT_GE(p.scale, 10000.0) << i;
        EXPECT_LE(p.scale, 100000.0) << i;
        ASSERT_TRUE(p.part == 0 || p.part == 1) << i;
        ++parts[p.part];
    }
    // Both rocks of the debris mesh must be in use, so a part choice stuck on one value fails.
    EXPECT_GT(parts[0], 0);
    EXPECT_GT(parts[1], 0);
    for (int i = 0; i < spark_count; ++i) {
        const Spark& s = sparks()[i];
        EXPECT_LE(std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z), 0.4 * big_r + 1) << i;
        EXPECT_GE(s.half_size, 500000.0f) << i;
        EXPECT_LE(s.half_size, 1500000.0f) << i;
        EXPECT_EQ(s.r, 1.0f);
        EXPECT_EQ(s.g, 0.4f);
        EXPECT_EQ(s.b, 0.2f);
        EXPECT_EQ(s.a, 0.8f);
    }
}

TEST(DebrisAndSparks, APieceDrawnAtTheCentreStillFliesOutward) {
    // Find a seed whose first piece has distance draw 0 (its third value).
    uint32_t seed = 1;
    // Tries seeds in turn, discarding two draws each time to look at the third.
    for (;; ++seed) {
        random_seed(seed);
        (void)random_next();
        (void)random_next();
        if (random_next() == 0) break;
    }
    // The search has used up three draws, so the seed is set again for the scatter to start from
    // the first.
    random_seed(seed);
    ASSERT_EQ(scatter_debris_and_sparks(), 1);
    const DebrisPiece& p = debris_pieces()[0];
    // A sum of squares is exactly 0 only when x, y and z are, which confirms that the seed hit the
    // intended case.
    EXPECT_EQ(p.x * p.x + p.y * p.y + p.z * p.z, 0.0);
    // Normalising a zero position would give 0 / 0, a NaN velocity, so the direction must not
    // depend on the position here.
    ASSERT_TRUE(std::isfinite(p.vx) && std::isfinite(p.vy) && std::isfinite(p.vz));
    const double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy + p.vz * p.vz);
    EXPECT_GE(speed, 50000.0 - 1e-6);
    EXPECT_LE(speed, 100000.0 + 1e-6);
}

TEST(PlanetTextures, FormatsByComponentCount) {
    // Counts outside 1..4 must give 0, which is not a pixel format.
    const struct { int components; GLenum format; } cases[] = {
        {1, GL_LUMINANCE}, {2, GL_LUMINANCE_ALPHA}, {3, GL_RGB}, {4, GL_RGBA}, {0, 0}, {5, 0}, {-1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(gl_format_for_components(c.components), c.format) << c.components;
}

TEST(PlanetTextures, InitEarthBuildsEverythingWithTheMaximumAnisotropy) {
    ASSERT_TRUE(gl_test_context());
    // Expects no sprite texture yet, so init_earth must not have run earlier in the same process.
    EXPECT_EQ(sun_sprite_texture(), 0);
    seed_like_noise_textures();
    ASSERT_EQ(init_earth(), 1);
    EXPECT_EQ(planet_vertex_count(), 7056);
    ASSERT_NE(halo_points(), nullptr);
    // The three arrays run in parallel: index 0 is the day map, 1 the clouds, 2 the sun sprite.
    const GLuint names[] = {day_texture(), cloud_texture(), GLuint(sun_sprite_texture())};
    const HeadedImage* images[] = {day_map_image(), cloud_map_image(), sun_sprite_image()};
    const GLint formats[] = {GL_RGBA, GL_RGB, GL_LUMINANCE};
    const bool anisotropic = offers_anisotropic_filtering(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    // The driver's maximum, except where its anisotropic sampler stalls (isotropic, 1).
    GLfloat most = 1.0f;
    // Where filtering is not offered or breaks the driver, most stays 1. In the second case the
    // check below still runs and expects the textures to be isotropic.
    if (anisotropic && !anisotropic_filtering_breaks_driver()) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(names[i], 0u) << i;
        glBindTexture(GL_TEXTURE_2D, names[i]);
        GLint width = 0, height = 0, internal = 0, min_filter = 0, wrap = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(uint32_t(width), images[i]->width) << i;
        EXPECT_EQ(uint32_t(height), images[i]->height) << i;
        EXPECT_EQ(internal, formats[i]) << i;
        EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR) << i;
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE) << i;
        GLint smallest = 0;   // the mip chain reaches 1 x 1
        // Counts the halvings until the longer side is 1: a side of 1024 gives 10, the number of
        // the last mip level. A level that was never made would report width 0.
        int last = 0;
        while ((std::max(images[i]->width, images[i]->height) >> last) > 1) ++last;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, last, GL_TEXTURE_WIDTH, &smallest);
        EXPECT_EQ(smallest, 1) << i;
        if (anisotropic) {
            GLfloat set = 0.0f;
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &set);
            EXPECT_EQ(set, most) << i;
        }
    }
    // GL keeps an error until it is read, so this also catches one raised inside init_earth.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(DebrisMesh, TwoRocksOf576And594VerticesInsideTheirExtents) {
    const MeshChunk* root = debris_root();
    EXPECT_EQ(mesh_part_count(root), 2);
    EXPECT_EQ(mesh_vertex_count(root), 1170u);
    const MeshChunk* vert = chunk_find_next(root, nullptr, [](const MeshChunk* c) { return c->tag == chunk_tag_vertices; });
    ASSERT_NE(vert, nullptr);
    uint32_t format = 0;
    // The payload starts 8 bytes into the chunk. Copying it out avoids reading through a pointer
    // of another type.
    std::memcpy(&format, reinterpret_cast<const uint8_t*>(vert) + 8, 4);
    EXPECT_EQ(format, format_t2f_n3f_v3f);
    const MeshChunk* part = nullptr;
    // Each row is mode, first vertex and count. The second rock starts where the first ends, and
    // 576 + 594 = 1170.
    const uint32_t want[2][3] = {{GL_TRIANGLES, 0, 576}, {GL_TRIANGLES, 576, 594}};
    for (int i = 0; i < 2; ++i) {
        // Passing the previous part continues the search after it; null starts from the beginning.
        part = chunk_find_next(root, part, [](const MeshChunk* c) { return c->tag == chunk_tag_part; });
        ASSERT_NE(part, nullptr);
        uint32_t fields[3];
        std::memcpy(fields, reinterpret_cast<const uint8_t*>(part) + 8, 12);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(fields[k], want[i][k]) << i << " " << k;
    }
    std::vector<float> v(1170 * 8);
    // Vertices follow the 4-byte format word, hence offset 12. Each has 8 floats: 2 texture
    // coordinates, 3 for the normal, 3 for the position.
    std::memcpy(v.data(), reinterpret_cast<const uint8_t*>(vert) + 12, v.size() * 4);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    int dark = 0;
    for (int i = 0; i < 1170; ++i) {
        const float* p = &v[i * 8];
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[5 + k]);
            hi[k] = std::max(hi[k], p[5 + k]);
        }
        // Floats 2 to 4 are the normal. Its length is not fixed at 1, because it also carries the
        // shading; the upper limit leaves room for rounding.
        const float n = std::sqrt(p[2] * p[2] + p[3] * p[3] + p[4] * p[4]);
        EXPECT_GT(n, 0.3f) << i;
        EXPECT_LE(n, 1.0001f) << i;
        if (n < 0.7f) ++dark;
    }
    const float box[3][2] = {{-6.8f, 7.7f}, {-8.7f, 6.6f}, {-6.4f, 7.6f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], box[k][0], 0.05f) << k;
        EXPECT_NEAR(hi[k], box[k][1], 0.05f) << k;
    }
    EXPECT_GT(dark, 100);   // a scorched side: shortened normals shade it darker
}
