// Text in a picture three times the show's size, read back from the real GL context:
// every font pixel is an exact 3 x 3 block, the 640 x 480 text pixel for pixel.
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "gfx/gfx.h"
#include "glext/glext.h"
#include "tests/text/text_fixture.h"

namespace {

std::vector<uint8_t> read_bound(int width, int height) {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;   // bottom row first
}

void draw_lines() {
    glClearColor(0, 0, 0, 1);
    clear_picture(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_text(40, 60, terminal_green, "Merry Xmas, 2003!", 1.0f, 1);
    draw_text(40, 100, terminal_green, "scaled twice", 2.0f, 0);
    draw_text_outline(40, 160, TextColour{0, 90, 0, 255}, "rimmed", 1.0f);
    draw_text(40, 160, terminal_green, "rimmed", 1.0f, 0);
}

TEST(TextAtScale, EveryFontPixelIsAnExactBlock) {
    ASSERT_TRUE(text_ready());
    ASSERT_TRUE(render_target_supported());
    ASSERT_TRUE(begin_render_target(640, 480));
    draw_lines();
    const std::vector<uint8_t> one = read_bound(640, 480);
    present_render_target(640, 480);
    ASSERT_TRUE(begin_render_target(1920, 1440));
    EXPECT_FLOAT_EQ(picture_scale(), 3.0f);
    draw_lines();
    const std::vector<uint8_t> three = read_bound(1920, 1440);
    present_render_target(640, 480);
    int lit = 0, wrong = 0;
    for (int y = 0; y < 1440; ++y)
        for (int x = 0; x < 1920; ++x) {
            const uint8_t* a = one.data() + (size_t(y / 3) * 640 + size_t(x / 3)) * 4;
            const uint8_t* b = three.data() + (size_t(y) * 1920 + size_t(x)) * 4;
            wrong += !std::equal(a, a + 3, b);
            lit += b[1] != 0;
        }
    EXPECT_GT(lit, 9 * 1000);   // the text is there
    EXPECT_EQ(wrong, 0);
}

TEST(TextAtScale, BetweenWholeScalesOnlyTheBlocksEdgesBlend) {
    // At 2.25 (a 1440 x 1080 picture) each font pixel is 2.25 pixels: held at two texels
    // a pixel and sampled linearly, a stroke is hard blocks with at most one blended
    // pixel at each edge (plain bilinear would smear each edge over two or three).
    ASSERT_TRUE(text_ready());
    ASSERT_TRUE(begin_render_target(1440, 1080));
    EXPECT_EQ(texture_zoom(), 2);
    EXPECT_EQ(texture_mag_filter(), GL_LINEAR);
    match_text_to_scale();
    glClearColor(0, 0, 0, 1);
    clear_picture(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_text(40, 60, terminal_green, "Merry Xmas, 2003!", 1.0f, 0);
    const std::vector<uint8_t> rgba = read_bound(1440, 1080);
    present_render_target(640, 480);
    place_picture(640, 480);
    match_text_to_scale();   // back to nearest at 640 x 480 for the other tests
    // Along the middle row of each font row (no vertical blending there), the runs of
    // blended pixels across a stroke's edge: a texel of 1.125 pixels blends at most two
    // pixel centres, mostly one; plain bilinear (2.25 pixels a texel) blends two or three.
    int full = 0, runs = 0, runs_of_two = 0, longer = 0;
    for (int r = 0; r < 8; ++r) {
        const int from_top = int((60.0f + float(r) + 0.5f) * 2.25f);
        const uint8_t* row = rgba.data() + size_t(1079 - from_top) * 1440 * 4;
        int run = 0;
        for (int x = 0; x < 1440; ++x) {
            const uint8_t g = row[size_t(x) * 4 + 1];
            full += g == 255;
            if (g != 0 && g != 255) {
                ++run;
                continue;
            }
            runs += run > 0;
            runs_of_two += run == 2;
            longer += run > 2;
            run = 0;
        }
    }
    EXPECT_GT(full, 300);              // the strokes are there at full strength
    EXPECT_GT(runs, 100);              // the fraction of the scale does blend
    EXPECT_EQ(longer, 0);              // never over more than two pixels
    EXPECT_LT(runs_of_two * 4, runs);  // and over two only now and then
}

}  // namespace
