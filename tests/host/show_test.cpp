#include <gtest/gtest.h>

#include <GL/gl.h>

#include "host/conducted.h"
#include "host/show.h"
#include "tests/gl_context.h"

TEST(Show, BuiltInScriptDecodesToTwentySevenEntries) {
    ASSERT_EQ(arena_start(), 1);
    const ShowContent show = builtin_show();
    int count = 0;
    SceneEntry* e = build_scene_table(show, &count);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(count, 27);
    // Ascending starts, the end marker last at 78/60 with nothing attached.
    for (int i = 1; i < 27; ++i) EXPECT_LT(e[i - 1].start, e[i].start) << i;
    EXPECT_EQ(e[26].start, 78u * 64 + 60);
    EXPECT_EQ(e[26].layer_count, 0u);
    EXPECT_EQ(e[26].curve_count, 0);
    EXPECT_EQ(e[26].layers, nullptr);
    EXPECT_EQ(e[26].curve_ids, nullptr);
    // An entry without curves has no id array; entry 6 lists curves 8, 10, 11, 12.
    EXPECT_EQ(e[0].curve_ids, nullptr);
    EXPECT_EQ(e[0].layer_count, 3u);
    ASSERT_EQ(e[6].curve_count, 4);
    EXPECT_EQ(e[6].start, 34u * 64 + 32);
    EXPECT_EQ(std::vector<int>(e[6].curve_ids, e[6].curve_ids + 4), (std::vector<int>{8, 10, 11, 12}));
    EXPECT_STREQ(layer_name(e[6].layers[1]), "layer_rocket_launch");
    LoaderTable* loader = build_loader_table(show);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->count, 13u);
    EXPECT_EQ(loader->steps[0], load_motion_curves);
    arena_release();
}

TEST(Show, ScriptThatNamesNoLayerOrRunsShortIsRefused) {
    ASSERT_EQ(arena_start(), 1);
    ShowContent show = builtin_show();
    const uint32_t bad_layer[] = {2, 0, 1, 999, 0, 64, 0};
    show.script_words = bad_layer;
    show.script_word_count = std::size(bad_layer);
    int count = 0;
    EXPECT_EQ(build_scene_table(show, &count), nullptr);
    const uint32_t cut_short[] = {2, 0, 2, 0};  // claims two layers, holds one
    show.script_words = cut_short;
    show.script_word_count = std::size(cut_short);
    EXPECT_EQ(build_scene_table(show, &count), nullptr);
    arena_release();
}

// Each loader step sets the pixel-store state its uploads need and puts it back,
// so no step reads its pixels under the packing another step left behind; every
// attribute push is popped.
TEST(Show, LoaderStepsLeaveThePixelStoreStateAsTheyFoundIt) {
    ASSERT_TRUE(gl_test_context());
    ASSERT_EQ(arena_start(), 1);
    ASSERT_EQ(init_gl_helpers(), 1);
    const ShowContent show = builtin_show();
    const GLenum names[] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                            GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST, GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH,
                            GL_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH};
    auto state = [&] {
        std::vector<GLint> values;
        for (GLenum name : names) {
            GLint v = -1;
            glGetIntegerv(name, &v);
            values.push_back(v);
        }
        return values;
    };
    const std::vector<GLint> defaults = {4, 0, 0, 0, 0, 0, 4, 0, 0, 0};
    ASSERT_EQ(state(), defaults);
    for (uint32_t i = 0; i < show.loader_step_count; ++i) {
        ASSERT_NE(show.loader_steps[i](), 0) << "loader step " << i;
        EXPECT_EQ(state(), defaults) << "after loader step " << i;
    }
    release_gl_helpers();
    arena_release();
}
