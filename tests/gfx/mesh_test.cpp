// The chunk walker on hand-made trees, drawing parts in the headless context, and
// meshes written by tools/make_mesh.py.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/gfx/chunk_builder.h"
#include "tests/gl_context.h"

namespace {

// Accepts every chunk, so walk_tags shows the walker's whole path and not only the parts.
bool any_chunk(const MeshChunk*) { return true; }

// Null starts the walk and each result goes back in as the cursor for the next call. The root
// itself is not listed, and a root with nothing to visit gives an empty list.
std::vector<uint32_t> walk_tags(const MeshChunk* root) {
    std::vector<uint32_t> tags;
    for (const MeshChunk* c = chunk_find_next(root, nullptr, any_chunk); c; c = chunk_find_next(root, c, any_chunk))
        tags.push_back(c->tag);
    return tags;
}

// Root { vert (3 triangles' corners), temp (hiding a "mesh" lookalike), mesh 0..2, mesh 3..5 }.
ChunkBuilder sample_tree(uint32_t format = format_t2f_n3f_v3f) {
    ChunkBuilder b;
    const size_t root = begin_chunk(b, chunk_tag_container);
    // Six corners make two triangles, the left one at x 10 to 100 and the right one at x 300 to
    // 400. Parts 0..2 and 3..5 therefore light different pixels, which MeshDrawing relies on.
    add_vertices(b, format, {10, 10, 0, 100, 10, 0, 10, 100, 0, 300, 10, 0, 400, 10, 0, 300, 100, 0});
    const size_t temp = begin_chunk(b, chunk_tag_opaque);
    add_part(b, GL_TRIANGLES, 0, 6);  // inside "temp": must never be seen
    end_chunk(b, temp);
    add_part(b, GL_TRIANGLES, 0, 3);
    add_part(b, GL_TRIANGLES, 3, 3);
    end_chunk(b, root);
    return b;
}

TEST(ChunkWalker, HeaderSizesByTag) {
    const MeshChunk chunks[] = {{chunk_tag_container, 8}, {chunk_tag_vertices, 12}, {chunk_tag_part, 20},
                                {chunk_tag_opaque, 8},    {0x61626364, 8}};
    // The last tag is none of the four known ones and gets header size 0. Sizes include the tag
    // and size words, so 8 is the smallest real header.
    const int sizes[] = {8, 12, 20, 8, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(chunk_header_size(&chunks[i]), sizes[i]) << i;
    EXPECT_EQ(chunk_header_size(nullptr), 0);
    EXPECT_EQ(chunk_step(nullptr), nullptr);
    EXPECT_EQ(interleaved_stride(format_t2f_n3f_v3f), 32u);
    // An unsupported format yields all ones instead of a stride, so the result has to be checked
    // before it is used in arithmetic.
    EXPECT_EQ(interleaved_stride(GL_V3F), 0xFFFFFFFFu);
}

TEST(ChunkWalker, StepsOverTempChunksAndCountsParts) {
    const ChunkBuilder b = sample_tree();
    const MeshChunk* root = root_of(b);
    EXPECT_EQ(walk_tags(root), (std::vector<uint32_t>{chunk_tag_vertices, chunk_tag_opaque, chunk_tag_part,
                                                      chunk_tag_part}));
    // The bytes hold three part chunks, but the one inside the opaque chunk is stepped over with
    // its parent, which leaves 2.
    EXPECT_EQ(mesh_part_count(root), 2);
    EXPECT_EQ(mesh_vertex_count(root), 6u);
    // The container's step enters it; a leaf's step is its end.
    EXPECT_EQ(chunk_step(root), chunk_payload(root));
    const MeshChunk* vert = chunk_step(root);
    EXPECT_EQ(chunk_step(vert), chunk_end(vert));
}

// Two ways to get a count of 0: a vertex chunk whose format has no known stride, and a root with
// parts but no vertex chunk at all.
TEST(ChunkWalker, UnknownVertexFormatLocksNothing) {
    EXPECT_EQ(mesh_vertex_count(root_of(sample_tree(GL_T2F_V3F))), 0u);
    ChunkBuilder no_vertices;
    const size_t root = begin_chunk(no_vertices, chunk_tag_container);
    add_part(no_vertices, GL_TRIANGLES, 0, 3);
    end_chunk(no_vertices, root);
    EXPECT_EQ(mesh_vertex_count(root_of(no_vertices)), 0u);
}

TEST(ChunkWalker, TrailingBytesAreNotCountedAsAVertex) {
    ChunkBuilder b;
    const size_t root = begin_chunk(b, chunk_tag_container);
    const size_t vert = begin_chunk(b, chunk_tag_vertices);
    b.words.push_back(format_t2f_n3f_v3f);
    b.words.resize(b.words.size() + 16 + 6, 0);  // two vertices and 24 stray bytes
    end_chunk(b, vert);
    end_chunk(b, root);
    // Words 0 and 1 are the root's header, so word 3 is the vertex chunk's size: 100 bytes. Less
    // the 12-byte header that is 88, and 88 / 32 rounds down to 2 vertices.
    ASSERT_EQ(b.words[3], 12u + 64u + 24u);
    EXPECT_EQ(mesh_vertex_count(root_of(b)), 2u);
}

// Corruptions of the part chunk at word `at`: the walk ends there, before the parts.
TEST(ChunkWalker, CorruptSizesEndTheWalkInsideTheRoot) {
    const ChunkBuilder good = sample_tree();
    // A part is 20 bytes, or 5 words, and the tree ends with two of them, so the first starts 10
    // words from the end.
    const size_t first_part = good.words.size() - 10;  // tag word of the first listed part
    ASSERT_EQ(good.words[first_part], chunk_tag_part);
    const uint32_t root_size = good.words[1];
    // The first four are smaller than a part's 20-byte header, and 0 would also keep a walker on
    // the same chunk forever. root_size reaches past the root's end because the part starts inside
    // it. 0xFFFFFFF0 is -16 in 32-bit arithmetic, so an end computed that way would wrap to before
    // the part.
    const uint32_t corrupt_sizes[] = {0, 4, 12, 19, root_size, 0xFFFFFFF0u};
    for (uint32_t size : corrupt_sizes) {
        ChunkBuilder b = good;
        b.words[first_part + 1] = size;
        // A valid-looking part right after the root must stay out of reach too.
        add_part(b, GL_TRIANGLES, 0, 6);
        EXPECT_EQ(walk_tags(root_of(b)), (std::vector<uint32_t>{chunk_tag_vertices, chunk_tag_opaque}))
            << "size " << size;
        EXPECT_EQ(mesh_part_count(root_of(b)), 0) << "size " << size;
    }
}

TEST(ChunkWalker, RootEndingInsideAHeaderEndsTheWalk) {
    ChunkBuilder b = sample_tree();
    b.words[1] -= 16;  // the root now ends 4 bytes into the last part's header
    // The first part still lies wholly inside the shortened root and counts; the last one, cut
    // within its header, does not.
    EXPECT_EQ(mesh_part_count(root_of(b)), 1);
    b.words[1] = 4;  // smaller than its own header
    EXPECT_EQ(walk_tags(root_of(b)), std::vector<uint32_t>{});
}

// One unit is one pixel with y downwards, so mesh coordinates can be passed straight to gl_pixel.
// With texture and lighting off a drawn pixel is pure white, and the black clear removes what the
// previous case drew.
void flat_view() {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
}

TEST(MeshDrawing, DrawsOnlyTheChosenPart) {
    ASSERT_TRUE(gl_test_context());
    const ChunkBuilder b = sample_tree();
    const MeshChunk* root = root_of(b);
    // Index 2 is one past the last part and must draw nothing. The probes at (30, 30) and (320,
    // 30) lie inside the left and right triangles.
    const struct { int index; bool left, right; } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    for (const auto& c : cases) {
        flat_view();
        // Saves the client vertex array state, so whatever mesh_bind_vertices sets is undone
        // before the next case and before b is destroyed.
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        mesh_bind_vertices(root);
        mesh_draw_part(root, c.index);
        glPopClientAttrib();
        EXPECT_EQ(gl_pixel(30, 30).r == 255, c.left) << c.index;
        EXPECT_EQ(gl_pixel(320, 30).r == 255, c.right) << c.index;
    }
}

TEST(MeshTool, WritesATreeTheWalkerReads) {
    const char* obj = "/tmp/gfx_make_mesh_test.obj";
    const char* bin = "/tmp/gfx_make_mesh_test.bin";
    {
        // The inner scope closes the stream, which flushes the file before the tool reads it.
        std::ofstream f(obj);
        f << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
             "o first\nf 1/1/1 2/2/1 3/1/1\no second\nf 2/1/1 4/2/1 3/2/1 1/1/1\n";
    }
    const std::string command = std::string("/usr/bin/python3 ") + MAKE_MESH_TOOL + " " + obj + " " + bin;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(bin, std::ios::binary);
    const std::vector<char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(data.size() % 4, 0u);
    // Copying the bytes into 32-bit words gives the chunk tree the alignment that reading it
    // through MeshChunk pointers needs.
    std::vector<uint32_t> words(data.size() / 4);
    std::memcpy(words.data(), data.data(), data.size());
    const MeshChunk* root = reinterpret_cast<const MeshChunk*>(words.data());
    EXPECT_EQ(root->tag, chunk_tag_container);
    EXPECT_EQ(root->size, data.size());
    // One triangle, then a quad fanned into two: 3 + 6 vertices.
    EXPECT_EQ(mesh_vertex_count(root), 9u);
    ASSERT_EQ(mesh_part_count(root), 2);
    const uint32_t expected[2][3] = {{GL_TRIANGLES, 0, 3}, {GL_TRIANGLES, 3, 6}};
    const MeshChunk* part = nullptr;
    for (const auto& e : expected) {
        part = chunk_find_next(root, part, [](const MeshChunk* c) { return c->tag == chunk_tag_part; });
        ASSERT_NE(part, nullptr);
        // Skips the tag and size words to reach the part's three fields: primitive mode, first
        // vertex and vertex count.
        const uint32_t* fields = reinterpret_cast<const uint32_t*>(part) + 2;
        EXPECT_EQ(std::vector<uint32_t>(fields, fields + 3), std::vector<uint32_t>(e, e + 3));
    }
    // The second vertex: texture (1, 1), normal (0, 0, 1), position (1, 0, 0).
    const MeshChunk* vert = chunk_find_next(root, nullptr, [](const MeshChunk* c) { return c->tag == chunk_tag_vertices; });
    ASSERT_NE(vert, nullptr);
    float v[8];
    // Skips the 12-byte chunk header and one 32-byte vertex to land on the second vertex.
    std::memcpy(v, reinterpret_cast<const uint8_t*>(vert) + 12 + 32, sizeof v);
    EXPECT_EQ(std::vector<float>(v, v + 8), (std::vector<float>{1, 1, 0, 0, 1, 1, 0, 0}));
    std::remove(obj);
    std::remove(bin);
}

}  // namespace
