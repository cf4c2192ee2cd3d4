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

}  // namespace
