// The presentation of a 640 x 480 target into a larger drawable, read back in the real
// Mesa context: a one-pixel checker keeps every pixel a hard block (exactly n x n at a
// whole zoom n; between whole zooms the blocks of nearest, 2 or 3 pixels wide at 2.25,
// with no blended pixel), and the bars beside the picture are black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/gfx.h"
#include "glext/glext.h"
#include "tests/gl_context.h"

namespace {

constexpr int source_width = 640, source_height = 480;

// Source pixel (i, j) of the checker, i from the left, j from the top: 255 or 0.
uint8_t checker(int i, int j) { return ((i + j) & 1) ? 255 : 0; }

// A drawable of width x height (an off-screen framebuffer of its own), the target
// presented into it; the drawable's pixels read back, RGBA, top row first.
std::vector<uint8_t> present_checker(int width, int height) {
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenFramebuffersEXT(1, &framebuffer);
    glGenRenderbuffersEXT(1, &renderbuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, renderbuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    std::vector<uint8_t> out;
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT) {
        glViewport(0, 0, width, height);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);   // grey: bars the presentation leaves show
        glClear(GL_COLOR_BUFFER_BIT);
        if (begin_render_target(source_width, source_height)) {
            std::vector<uint8_t> rgba(size_t(source_width) * source_height * 4);
            for (int y = 0; y < source_height; ++y)      // bottom row first, as glDrawPixels reads
                for (int x = 0; x < source_width; ++x) {
                    uint8_t* p = rgba.data() + (size_t(y) * source_width + x) * 4;
                    p[0] = p[1] = p[2] = checker(x, source_height - 1 - y);
                    p[3] = 255;
                }
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_BLEND);
            glDisable(GL_DEPTH_TEST);
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
            glRasterPos2f(-1, -1);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glDrawPixels(source_width, source_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            glPopMatrix();
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            glPopAttrib();
            present_render_target(width, height);
            std::vector<uint8_t> bottom_up(size_t(width) * height * 4);
            glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
            out.resize(bottom_up.size());
            const size_t row = size_t(width) * 4;
            for (int y = 0; y < height; ++y)
                std::copy_n(bottom_up.data() + size_t(height - 1 - y) * row, row, out.data() + size_t(y) * row);
        }
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &framebuffer);
    glDeleteRenderbuffersEXT(1, &renderbuffer);
    place_picture(640, 480);
    return out;
}

// The source columns (or rows) nearest sampling may give picture pixel x at zoom: the
// one under the pixel's centre, or either neighbour when the centre lies on a boundary.
bool nearest_source(int x, double zoom, int source) {
    const double u = (x + 0.5) / zoom;
    return source == int(std::floor(u - 1e-6)) || source == int(std::floor(u + 1e-6));
}

TEST(Present, WholeZoomGivesExactBlocks) {
    ASSERT_TRUE(gl_test_context());
    ASSERT_TRUE(render_target_supported());
    const std::vector<uint8_t> p = present_checker(1280, 960);
    ASSERT_FALSE(p.empty());
    int wrong = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x) {
            const uint8_t* q = p.data() + (size_t(y) * 1280 + x) * 4;
            const uint8_t want = checker(x / 2, y / 2);
            wrong += q[0] != want || q[1] != want || q[2] != want;
        }
    EXPECT_EQ(wrong, 0);
}

// 1920 x 1080: the picture 1440 x 1080 at x = 240, zoom 2.25, black bars either side.
TEST(Present, BetweenWholeZoomsEveryPixelIsHardAndInItsBlock) {
    ASSERT_TRUE(gl_test_context());
    ASSERT_TRUE(render_target_supported());
    const int width = 1920, height = 1080, left = 240, picture_width = 1440;
    const double zoom = 2.25;
    const std::vector<uint8_t> p = present_checker(width, height);
    ASSERT_FALSE(p.empty());
    int blended = 0, misplaced = 0, bars_not_black = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* q = p.data() + (size_t(y) * width + x) * 4;
            if (x < left || x >= left + picture_width) {
                bars_not_black += q[0] != 0 || q[1] != 0 || q[2] != 0;
                continue;
            }
            if (q[0] != 0 && q[0] != 255) {
                ++blended;
                continue;
            }
            // Some source pixel nearest may pick for (x, y) has this colour.
            const int px = x - left;
            bool found = false;
            for (int i = int(px / zoom) - 1; i <= int(px / zoom) + 1 && !found; ++i)
                for (int j = int(y / zoom) - 1; j <= int(y / zoom) + 1 && !found; ++j)
                    found = i >= 0 && j >= 0 && i < source_width && j < source_height && nearest_source(px, zoom, i) &&
                            nearest_source(y, zoom, j) && checker(i, j) == q[0];
            misplaced += !found;
        }
    EXPECT_EQ(bars_not_black, 0);
    EXPECT_EQ(blended, 0);
    EXPECT_EQ(misplaced, 0);
    // Along the middle row: runs of 2 and 3 pixels only, 9 pixels for every 4 source pixels.
    const int y = 541;
    std::vector<int> runs;
    int run = 1;
    for (int x = left + 1; x < left + picture_width; ++x) {
        const bool same = p[(size_t(y) * width + x) * 4] == p[(size_t(y) * width + x - 1) * 4];
        if (same) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
        }
    }
    runs.push_back(run);
    EXPECT_EQ(int(runs.size()), source_width);
    int twos = 0, threes = 0;
    for (int r : runs) twos += r == 2, threes += r == 3;
    EXPECT_EQ(twos + threes, source_width);
    EXPECT_EQ(threes, source_width / 4);
}

}  // namespace
