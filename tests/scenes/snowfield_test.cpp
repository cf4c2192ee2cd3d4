// The glowing snowfield's wall of fire through the sprite buffer against the same frame
// drawn directly: where the ground cuts the flames the pixels are the direct ones, and
// the rest differs by no more than a viewer can see.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/arena.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"

namespace {

std::vector<uint8_t> glow_frame(int buffered, int frame_ms) {
    use_particle_buffer(buffered);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    layer_backdrop_warm(59, 0, 59 * 64, 1000, frame_ms);
    draw_snowfield_glow(59, 0, 59 * 64, 1000, frame_ms);
    use_particle_buffer(-1);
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

}  // namespace
