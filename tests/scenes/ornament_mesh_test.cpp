// The embedded ornament mesh: a textured picture square and a closed stalk, in the
// chunk layout the scene draws from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "assets/assets.h"
#include "gfx/gfx.h"

namespace {

// Checks the ornament mesh's bytes without drawing them: root() gives the container chunk,
// vertices() and part() find chunks beneath it, and the tests compare counts, positions, normals
// and winding. Vertex data is read in place through a cast, so the eight floats must keep the
// mesh's interleaved order, 32 bytes a vertex.
struct Vertex { float s, t, nx, ny, nz, x, y, z; };

const MeshChunk* root() { return static_cast<const MeshChunk*>(ornament_mesh()); }

// Null when no vertices chunk is found, so callers assert on the result before indexing. The
// floats begin 12 bytes into the chunk, whereas a part's fields begin at 8.
const Vertex* vertices() {
    const MeshChunk* vert = chunk_find_next(root(), nullptr, [](const MeshChunk* c) {
        return c->tag == chunk_tag_vertices;
    });
    return vert ? reinterpret_cast<const Vertex*>(reinterpret_cast<const uint8_t*>(vert) + 12) : nullptr;
}

struct Part { uint32_t mode, first, count; };
// Each search resumes from the chunk found before, so index 1 takes two searches. The fields are
// copied out, and p stays all zero if the last search finds nothing.
Part part(int index) {
    const MeshChunk* c = nullptr;
    for (int i = 0; i <= index; ++i)
        c = chunk_find_next(root(), c, [](const MeshChunk* m) { return m->tag == chunk_tag_part; });
    Part p{};
    if (c) std::memcpy(&p, reinterpret_cast<const uint8_t*>(c) + 8, sizeof p);
    return p;
}

TEST(OrnamentMesh, TwoPartsOverTwoHundredTwentyEightVertices) {
    ASSERT_NE(ornament_mesh(), nullptr);
    EXPECT_EQ(root()->tag, chunk_tag_container);
    EXPECT_EQ(mesh_vertex_count(root()), 228u);
    ASSERT_EQ(mesh_part_count(root()), 2);
    const Part picture = part(0), stalk = part(1);
    EXPECT_EQ(picture.mode, uint32_t(GL_TRIANGLES));
    EXPECT_EQ(picture.first, 0u);
    EXPECT_EQ(picture.count, 6u);
    EXPECT_EQ(stalk.mode, uint32_t(GL_TRIANGLES));
    // The stalk starts where the picture's 6 vertices end, and 6 + 222 = 228 uses up the whole
    // vertex array.
    EXPECT_EQ(stalk.first, 6u);
    EXPECT_EQ(stalk.count, 222u);
}

TEST(OrnamentMesh, PictureIsAnUprightTexturedSquareFacingTheViewer) {
    const Vertex* v = vertices();
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(std::fabs(v[i].x), 0.075f) << i;
        EXPECT_FLOAT_EQ(std::fabs(v[i].y), 0.075f) << i;
        EXPECT_EQ(v[i].z, 0.0f) << i;
        EXPECT_EQ(v[i].nz, 1.0f) << i;
        // Left edge s = 0, right s = 1; top edge t = 0 (the picture's first row), bottom t = 1.
        EXPECT_EQ(v[i].s, v[i].x < 0 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(v[i].t, v[i].y > 0 ? 0.0f : 1.0f) << i;
    }
    for (int tri = 0; tri < 2; ++tri) {  // counter-clockwise seen from +z, so culling keeps them
        const Vertex *a = &v[tri * 3], *b = a + 1, *c = a + 2;
        // Twice the signed area: corners (-0.075, -0.075), (0.075, -0.075), (0.075, 0.075) give
        // 0.15 * 0.15 - 0 = 0.0225, and swapping the last two makes it negative.
        EXPECT_GT((b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x), 0.0f) << tri;
    }
}

TEST(OrnamentMesh, StalkIsThinAndRisesToThePicture) {
    const Vertex* v = vertices();
    ASSERT_NE(v, nullptr);
    // Each minimum starts above and each maximum below the expected extents, so the first stalk
    // vertex replaces them.
    float y_min = 1, y_max = -1, z_min = 1, z_max = -1;
    for (int i = 6; i < 228; ++i) {
        EXPECT_LE(std::fabs(v[i].x), 0.01f + 1e-6f) << i;
        EXPECT_NEAR(v[i].nx * v[i].nx + v[i].ny * v[i].ny + v[i].nz * v[i].nz, 1.0f, 1e-4f) << i;
        y_min = std::fmin(y_min, v[i].y);
        y_max = std::fmax(y_max, v[i].y);
        z_min = std::fmin(z_min, v[i].z);
        z_max = std::fmax(z_max, v[i].z);
    }
    EXPECT_FLOAT_EQ(y_min, 0.0f);
    EXPECT_FLOAT_EQ(y_max, 0.3f);
    EXPECT_GE(z_min, -0.005f - 1e-6f);
    EXPECT_LE(z_max, 0.027f + 1e-6f);
}

}  // namespace
