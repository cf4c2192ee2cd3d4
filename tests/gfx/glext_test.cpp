// Extension entry points against a fake driver look-up: this test defines the
// platform's procedure query, so every look-up and every call can be watched.
// Binding is never undone, so each scenario runs in a forked child in which every
// entry point is still unbound; the child's exit code carries its verdict.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "glext/glext.h"
#include "core/quit.h"
#include "tests/gfx/chunk_builder.h"

namespace {

std::vector<std::string> looked_up;
std::vector<std::vector<int>> calls;  // name index, then the arguments

void fake_active_texture(GLenum unit) { calls.push_back({0, int(unit)}); }
void fake_lock_arrays(GLint first, GLsizei count) { calls.push_back({1, first, count}); }
void fake_unlock_arrays() { calls.push_back({2}); }

}  // namespace

void* platform_gl_proc_address(const char* name) {
    looked_up.emplace_back(name);
    const std::string n = name;
    if (n == "glActiveTextureARB") return reinterpret_cast<void*>(fake_active_texture);
    if (n == "glLockArraysEXT") return reinterpret_cast<void*>(fake_lock_arrays);
    if (n == "glUnlockArraysEXT") return reinterpret_cast<void*>(fake_unlock_arrays);
    return nullptr;  // this driver has no framebuffer objects
}

namespace {

// stderr must match `said` (a regular expression).
void in_fresh_process(void (*scenario)(), const char* said = "") {
    EXPECT_EXIT(
        {
            scenario();
            std::_Exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), said);
}

void first_call_binds() {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_EQ(looked_up, std::vector<std::string>{"glActiveTextureARB"});
    EXPECT_EQ(gl_entry_point_lookups(), 1);
    EXPECT_EQ(calls, (std::vector<std::vector<int>>{{0, GL_TEXTURE1_ARB}, {0, GL_TEXTURE1_ARB}}));
    EXPECT_FALSE(run_failed());
}

void independent_binding() {
    glUnlockArraysEXT();
    EXPECT_EQ(looked_up, std::vector<std::string>{"glUnlockArraysEXT"});
    glLockArraysEXT(3, 7);
    glUnlockArraysEXT();
    EXPECT_EQ(looked_up, (std::vector<std::string>{"glUnlockArraysEXT", "glLockArraysEXT"}));
    EXPECT_EQ(calls, (std::vector<std::vector<int>>{{2}, {1, 3, 7}, {2}}));
}

void missing_function() {
    GLuint ids[2] = {77, 78};
    glGenFramebuffersEXT(2, ids);
    glGenFramebuffersEXT(2, ids);
    EXPECT_EQ(looked_up, std::vector<std::string>{"glGenFramebuffersEXT"});
    EXPECT_TRUE(run_failed());
    EXPECT_TRUE(quit_requested());
    EXPECT_EQ(ids[0], 77u);  // the stand-in does nothing
}

void mesh_lock() {
    ChunkBuilder b;
    const size_t root = begin_chunk(b, chunk_tag_container);
    add_vertices(b, format_t2f_n3f_v3f, std::vector<float>(3 * 5, 1.0f));
    add_part(b, 4, 0, 5);
    end_chunk(b, root);
    mesh_lock_vertices(root_of(b));
    mesh_unlock_vertices(root_of(b));
    b.words[4] = GL_V3F;  // a format without a stride locks nothing
    mesh_lock_vertices(root_of(b));
    EXPECT_EQ(calls, (std::vector<std::vector<int>>{{1, 0, 5}, {2}, {1, 0, 0}}));
}

TEST(GlEntryPoints, FirstCallBindsAndPassesTheArgumentLaterCallsGoStraightThrough) {
    in_fresh_process(first_call_binds);
}
TEST(GlEntryPoints, EntryPointsBindIndependentlyInOrderOfFirstUse) { in_fresh_process(independent_binding); }
TEST(GlEntryPoints, MissingFunctionIsReportedOnceAndFailsTheRun) {
    in_fresh_process(missing_function, "no glGenFramebuffersEXT");
}
TEST(GlEntryPoints, MeshLockCoversTheWholeVertexBlock) { in_fresh_process(mesh_lock); }

}  // namespace
