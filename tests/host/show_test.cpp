#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>

#include "core/random.h"
#include "host/conducted.h"
#include "host/show.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"
#include "text/text.h"

namespace {

constexpr uint32_t at(uint32_t order, uint32_t row) { return order * 64 + row; }

// The script words, layer names and loader table the show played before its tables
// were derived from records, written out by hand: the derived ones must equal them.
const uint32_t hand_written_words[] = {
    27,
    at(0, 0), 3, 0, 1, 2, 0,
    at(1, 0), 3, 0, 3, 2, 0,
    at(13, 0), 2, 11, 4, 0,
    at(18, 0), 3, 0, 5, 2, 0,
    at(31, 0), 3, 12, 15, 6, 0,
    at(34, 0), 1, 18, 2, 2, 9,
    at(34, 32), 2, 12, 16, 4, 8, 10, 11, 12,
    at(36, 0), 1, 17, 1, 13,
    at(36, 32), 1, 28, 1, 16,
    at(38, 0), 2, 19, 20, 0,
    at(42, 0), 2, 19, 25, 1, 14,
    at(46, 0), 1, 13, 0,
    at(47, 0), 1, 24, 1, 6,
    at(48, 0), 1, 23, 4, 3, 4, 5, 6,
    at(49, 0), 1, 24, 1, 6,
    at(50, 0), 2, 19, 21, 2, 7, 6,
    at(51, 0), 1, 24, 1, 6,
    at(52, 0), 2, 19, 27, 1, 6,
    at(54, 0), 1, 24, 1, 6,
    at(55, 0), 2, 19, 29, 1, 0,
    at(57, 0), 2, 19, 26, 1, 15,
    at(59, 0), 2, 22, 30, 0,
    at(62, 0), 3, 14, 9, 10, 0,
    at(74, 0), 3, 0, 7, 2, 0,
    at(76, 0), 3, 0, 8, 2, 0,
    at(77, 0), 3, 0, 8, 2, 0,
    at(78, 60), 0,
};
const char* const hand_written_layer_names[] = {
    "layer_terminal_backdrop", "layer_incoming_transmission", "layer_noise_overlay",
    "layer_transmission_page_1", "layer_transmission_page_2", "layer_transmission_page_3",
    "layer_transmission_page_4", "layer_transmission_page_5", "layer_transmission_ends",
    "layer_logo_flash", "layer_closing_scroll", "draw_screenshot_panels",
    "layer_earth_orbit", "layer_earth_lookat", "layer_earth_explosion",
    "layer_furniture_drop", "layer_rocket_launch", "layer_silo_launch",
    "layer_button_press", "layer_backdrop_sky", "layer_snowfall", "layer_leaning_tower", "layer_backdrop_warm",
    "layer_frog_eyes", "layer_map_route", "draw_window_scene", "draw_window_scene_rocket",
    "draw_ornament_scene", "draw_ring_tunnel", "draw_snowfield_rocket", "draw_snowfield_glow",
};
const LoaderStep hand_written_steps[] = {
    load_motion_curves,       init_chrome_envmap,     init_snowfield,     init_glow_and_silo,
    init_screen_images,       init_screenshot_textures, init_terminal_textures, init_noise_textures,
    init_window_scene_textures, init_earth,           init_ornament_scene, init_scene_props,
    init_exhaust_tables,
};

}  // namespace

TEST(Show, DerivedTablesEqualTheHandWrittenOnes) {
    const ShowContent show = builtin_show();
    EXPECT_EQ(std::vector<uint32_t>(show.script_words, show.script_words + show.script_word_count),
              std::vector<uint32_t>(std::begin(hand_written_words), std::end(hand_written_words)));
    ASSERT_EQ(show.layer_count, std::size(hand_written_layer_names));
    for (size_t i = 0; i < show.layer_count; ++i) EXPECT_STREQ(show.layer_names[i], hand_written_layer_names[i]) << i;
    EXPECT_EQ(std::vector<LoaderStep>(show.loader_steps, show.loader_steps + show.loader_step_count),
              std::vector<LoaderStep>(std::begin(hand_written_steps), std::end(hand_written_steps)));
}

// Every step of the list is needed by some record, every step a record names is in the
// list, and no layer function belongs to two records.
TEST(Show, RecordsAndStepListAgree) {
    const ShowContent show = builtin_show();
    std::vector<LoaderStep> named;
    std::vector<LayerFn> layers;
    for (const SceneRecord* record : show.records) {
        for (LoaderStep step : record->steps) {
            named.push_back(step);
            EXPECT_NE(std::find(show.loader_steps, show.loader_steps + show.loader_step_count, step),
                      show.loader_steps + show.loader_step_count) << record->name;
        }
        for (const LayerRecord& layer : record->layers) {
            EXPECT_EQ(std::count(layers.begin(), layers.end(), layer.fn), 0) << layer.name;
            layers.push_back(layer.fn);
        }
    }
    for (const LoaderStepRow& row : show.step_rows)
        EXPECT_NE(std::find(named.begin(), named.end(), row.step), named.end()) << row.name << " serves no record";
}

TEST(Show, BuiltInScriptDecodesToOneEntryPerTimelineRow) {
    ASSERT_EQ(arena_start(), 1);
    const ShowContent show = builtin_show();
    int count = 0;
    SceneEntry* e = build_scene_table(show, &count);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(count, int(builtin_timeline().size()));
    const int last = count - 1;
    // Ascending starts, the end marker last at 78/60 with nothing attached.
    for (int i = 1; i < count; ++i) EXPECT_LT(e[i - 1].start, e[i].start) << i;
    EXPECT_EQ(e[last].start, 78u * 64 + 60);
    EXPECT_EQ(e[last].layer_count, 0u);
    EXPECT_EQ(e[last].curve_count, 0);
    EXPECT_EQ(e[last].layers, nullptr);
    EXPECT_EQ(e[last].curve_ids, nullptr);
    // An entry without curves has no id array; the rocket launch lists curves 8, 10, 11, 12.
    EXPECT_EQ(e[0].curve_ids, nullptr);
    EXPECT_EQ(e[0].layer_count, 3u);
    const int launch = 6;
    ASSERT_STREQ(builtin_timeline()[launch].name, "rocket_launch");
    ASSERT_EQ(e[launch].curve_count, 4);
    EXPECT_EQ(e[launch].start, 34u * 64 + 32);
    EXPECT_EQ(std::vector<int>(e[launch].curve_ids, e[launch].curve_ids + 4), (std::vector<int>{8, 10, 11, 12}));
    EXPECT_STREQ(layer_name(e[launch].layers[1]), "layer_rocket_launch");
    LoaderTable* loader = build_loader_table(show);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->count, builtin_loader_steps().size());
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
        ASSERT_NE(show.loader_steps[i](), 0) << show.step_rows[i].name;
        EXPECT_EQ(state(), defaults) << "after " << show.step_rows[i].name;
    }
    release_gl_helpers();
    arena_release();
}

// Load order carries the random sequence from step to step: the snowfield's tree
// columns continue where its height map stopped, the Earth's content where the noise
// textures stopped. With the generated name's seed fixed, every step ends at a fixed
// place in the sequence; a step moved or a draw added or dropped changes the place
// at the end of that step and of those after it.
TEST(Show, LoaderStepsEndAtFixedPlacesInTheRandomSequence) {
    const struct {
        const char* step;
        uint32_t position;   // random_position() at the step's end
    } expected[] = {
        {"load_motion_curves", 0x1u},   // the seed at program start: no draw yet
        {"init_chrome_envmap", 0x1u},
        {"init_snowfield", 0xcab2cc09u},
        {"init_glow_and_silo", 0x2530189du},
        {"init_screen_images", 0x2530189du},
        {"init_screenshot_textures", 0x2530189du},
        {"init_terminal_textures", 0xd9e2b600u},   // after the name drawn from seed 1
        {"init_noise_textures", 0x30553eefu},
        {"init_window_scene_textures", 0x30553eefu},
        {"init_earth", 0xf6812c73u},
        {"init_ornament_scene", 0x658e1863u},
        {"init_scene_props", 0x658e1863u},
        {"init_exhaust_tables", 0x658e1863u},
    };
    ASSERT_TRUE(gl_test_context());
    ASSERT_EQ(arena_start(), 1);
    ASSERT_EQ(init_gl_helpers(), 1);
    set_fixed_calendar_seed(1);
    random_seed(1);   // as at program start
    const ShowContent show = builtin_show();
    ASSERT_EQ(show.loader_step_count, std::size(expected));
    for (uint32_t i = 0; i < show.loader_step_count; ++i) {
        ASSERT_NE(show.loader_steps[i](), 0) << show.step_rows[i].name;
        EXPECT_STREQ(show.step_rows[i].name, expected[i].step);
        EXPECT_EQ(random_position(), expected[i].position) << "at the end of " << show.step_rows[i].name;
    }
    release_gl_helpers();
    arena_release();
}
