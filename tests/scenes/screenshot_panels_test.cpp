// The screenshot panels land texel for texel on screen rows 40..424 and switch
// to the opened message for good after order 15.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "assets/assets.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"

namespace {

// The RGB pixel of the 640 x 384 screenshot `set` at (x, y), from its four raw parts.
Rgba source_pixel(int set, int x, int y) {
    const int part = (y >= 256 ? 2 : 0) + (x >= 512 ? 1 : 0);
    const int width = x >= 512 ? 128 : 512;
    const int px = x >= 512 ? x - 512 : x, py = y >= 256 ? y - 256 : y;
    const uint8_t* p = raw_image(1 + set * 4 + part) + (py * width + px) * 3;
    return {p[0], p[1], p[2], 255};
}

int mismatches(int set) {
    const std::vector<uint8_t> screen = gl_read_rgba();
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* s = &screen[(y * 640 + x) * 4];
            const bool inside = y >= 40 && y < 424;
            const Rgba want = inside ? source_pixel(set, x, y - 40) : Rgba{0, 0, 0, 255};
            if (s[0] != want.r || s[1] != want.g || s[2] != want.b) ++bad;
        }
    return bad;
}

void draw_frame(int order) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_screenshot_panels(order, 0, 832, 0, 0);
}

}  // namespace

TEST(ScreenshotPanels, MapTexelsOneToOneAndSwitchOnceAfterOrderFifteen) {
    ASSERT_TRUE(gl_test_context());
    ASSERT_EQ(init_screenshot_textures(), 1);
    draw_frame(15);
    EXPECT_EQ(mismatches(0), 0);   // the message list, rows 40..424, nothing elsewhere
    draw_frame(16);
    EXPECT_EQ(mismatches(1), 0);   // the opened message
    draw_frame(13);
    EXPECT_EQ(mismatches(1), 0);   // never switches back
}
