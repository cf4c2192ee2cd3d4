// The glowing snowfield's wall of fire through the sprite buffer against the same frame
// drawn directly: where the ground cuts the flames the pixels are the direct ones, and
// the rest differs by no more than a viewer can see. The eye's clearance over the ground
// on every frame of both landscape scenes.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/arena.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"

namespace {

std::vector<uint8_t> glow_frame(int buffered, int frame_ms) {
    use_sprite_buffer(buffered);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    layer_backdrop_warm(59, 0, 59 * 64, 1000, frame_ms);
    draw_snowfield_glow(59, 0, 59 * 64, 1000, frame_ms);
    use_sprite_buffer(-1);
    return gl_read_rgba();
}

struct Difference { double mean; double worst_block; int pixels_over_2; };

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d{0.0, 0.0, 0};
    std::vector<double> per_pixel(640 * 480);
    for (int i = 0; i < 640 * 480; ++i) {
        int sum = 0;
        for (int c = 0; c < 3; ++c) sum += std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c]));
        per_pixel[i] = sum / 3.0;
        d.mean += per_pixel[i];
        if (per_pixel[i] > 2.0) ++d.pixels_over_2;
    }
    d.mean /= 640.0 * 480.0;
    for (int by = 0; by < 480; by += 16)
        for (int bx = 0; bx < 640; bx += 16) {
            double block = 0.0;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x) block += per_pixel[y * 640 + x];
            d.worst_block = std::max(d.worst_block, block / 256.0);
        }
    return d;
}

TEST(WallOfFire, ThroughTheSpriteBufferLooksLikeDrawnDirectly) {
    ASSERT_TRUE(gl_test_context());
    ASSERT_EQ(arena_start(), 1);
    ASSERT_EQ(init_glow_and_silo(), 1);
    ASSERT_EQ(init_snowfield(), 1);
    // Three scroll offsets; the first call settles the layer's scroll.
    (void)glow_frame(0, 0);
    for (int step : {0, 5, 9}) {
        (void)glow_frame(0, step);
        const std::vector<uint8_t> direct = glow_frame(0, 0);
        const std::vector<uint8_t> buffered = glow_frame(1, 0);
        const Difference d = compare(direct, buffered);
        EXPECT_LE(d.mean, 1.0) << step;
        EXPECT_LE(d.worst_block, 6.0) << step;
        // The buffer was used: the soft parts differ by rounding and resampling.
        EXPECT_GT(d.pixels_over_2, 1000) << step;
    }
}

// The eye rides at (0, 24, -z) in the landscape's object units (the ground is shifted by
// the layer's z offset). Its clearance over the path: the least height below the eye of
// every terrain vertex within two columns of the middle (126 .. 130), from the map row
// just behind the eye to 8 units ahead of it. Slots 0 .. 46 carry no lift, and these
// rows are slots 16 .. 19.
struct Clearance { float margin; int row, column; float vertex_z; };

Clearance eye_clearance(const uint8_t* map, const TerrainScroll& scroll) {
    const float eye_z = -scroll.z;
    Clearance worst{1e30f, 0, 0, 0.0f};
    for (int j = 0; j < 47; ++j) {
        const float vertex_z = float(-4 * (j - 16));  // front edge of slot j: map row R + j
        if (vertex_z > eye_z + 4.0f || vertex_z < eye_z - 8.0f) continue;
        const int row = (scroll.row + j) & 255;
        for (int c = 126; c <= 130; ++c) {
            const float margin = 24.0f - float(map[row * 256 + c]) * 0.24705882f;
            if (margin < worst.margin) worst = {margin, row, c, vertex_z};
        }
    }
    return worst;
}

struct Frame { int scene, frame, row_index; float z; Clearance c; };

TEST(Landscape, EyeClearsTheGroundOnEveryFrame) {
    ASSERT_TRUE(gl_test_context());
    if (!landscape_height_map()) {
        ASSERT_EQ(arena_start(), 1);
        ASSERT_EQ(init_snowfield(), 1);
    }
    const uint8_t* map = landscape_height_map();
    // The headless show at 60 frames a second: every frame lasts 16 whole ms, scene 19
    // has 411 frames, scene 21 617; the layers start from their first scroll state.
    std::vector<Frame> frames;
    TerrainScroll toward{4.0f, 0}, away{-4.0f, 0};
    for (int f = 0; f < 411; ++f) {
        scroll_toward_viewer(toward, 16);
        frames.push_back({19, f, toward.row, toward.z, eye_clearance(map, toward)});
    }
    for (int f = 0; f < 617; ++f) {
        scroll_away_from_viewer(away, 16);
        frames.push_back({21, f, away.row, away.z, eye_clearance(map, away)});
    }
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.c.margin < b.c.margin; });
    std::printf("tightest frames: scene frame | row index  z offset | map row column  vertex z | clearance\n");
    for (int i = 0; i < 10; ++i) {
        const Frame& f = frames[size_t(i)];
        std::printf("%2d %4d | %3d %7.3f | %3d %3d %5.1f | %6.3f\n", f.scene, f.frame, f.row_index, f.z, f.c.row,
                    f.c.column, f.c.vertex_z, f.c.margin);
    }
    EXPECT_GE(frames.front().c.margin, 3.0f) << "scene " << frames.front().scene << " frame " << frames.front().frame;

    // Any other frame rate: every row index at every z offset of both layers.
    float worst = 1e30f;
    for (int row = 0; row < 256; ++row)
        for (int step = 0; step < 64; ++step) {
            const float z = float(step) / 16.0f;
            worst = std::min({worst, eye_clearance(map, {z, row}).margin, eye_clearance(map, {-z, row}).margin});
        }
    EXPECT_GE(worst, 3.0f);
}

}  // namespace
