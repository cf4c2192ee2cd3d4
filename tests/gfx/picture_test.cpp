// The picture at any size, in the real Mesa context: drawn into targets of the
// drawable's size (the test context's own window is 640 x 480), the geometry is
// rasterised at the full size, pixel measures follow the scale, the bars are black
// and a new size redraws the whole picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/gfx.h"
#include "glext/glext.h"
#include "tests/gl_context.h"

namespace {

// A frame of width x height read from the bound framebuffer, RGBA, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    [[nodiscard]] const uint8_t* at(int x, int y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

Picture read_back(int width, int height) {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> bottom_up(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    Picture p{width, height, std::vector<uint8_t>(bottom_up.size())};
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(bottom_up.data() + size_t(height - 1 - y) * row, row, p.rgba.data() + size_t(y) * row);
    return p;
}

// A drawable of width x height: an off-screen target of that size, the picture placed
// in it as the host places it in a window, cleared to opaque white inside the picture.
bool open_drawable(int width, int height) {
    if (!gl_test_context() || !render_target_supported()) return false;
    if (!begin_render_target(width, height)) return false;
    glClearColor(1, 1, 1, 1);
    clear_picture(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

Picture close_drawable(int width, int height) {
    Picture p = read_back(width, height);
    present_render_target(640, 480);   // back to the window's framebuffer
    return p;
}

// A black triangle in screen units whose right edge runs 1 across for 3 down.
void draw_slanted_triangle() {
    begin_screen_2d();
    glColor3f(0, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(100, 60);
    glVertex2f(200.5f, 60);
    glVertex2f(100, 360);
    glEnd();
    glPopAttrib();
}

// The first x of row y (from the left, past x0) where the picture is no longer black.
int edge_x(const Picture& p, int y, int x0) {
    for (int x = x0; x < p.width; ++x)
        if (p.at(x, y)[0] > 0) return x;
    return p.width;
}

TEST(Picture, FitsTheLargestCentred4To3Rectangle) {
    struct Case { int w, h; PixelRect want; };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},     {1920, 1080, {240, 0, 1440, 1080}}, {1440, 1080, {0, 0, 1440, 1080}},
        {3840, 2160, {480, 0, 2880, 2160}}, {800, 1000, {0, 200, 800, 600}},  {0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PixelRect r = fit_picture(c.w, c.h);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.want.height) << c.w << "x" << c.h;
    }
}

TEST(Picture, SlantedEdgeAtScale2IsRasterisedAtTheFullSize) {
    ASSERT_TRUE(open_drawable(1280, 960));
    EXPECT_FLOAT_EQ(picture_scale(), 2.0f);
    draw_slanted_triangle();
    const Picture p = close_drawable(1280, 960);
    // One-pixel transition: black, then the white background, nothing between.
    int pairs_that_differ = 0;
    for (int y = 140; y < 700; ++y) {
        const int x = edge_x(p, y, 200);
        ASSERT_LT(x, p.width);
        EXPECT_EQ(p.at(x - 1, y)[0], 0) << "row " << y;
        EXPECT_EQ(p.at(x, y)[0], 255) << "row " << y;
        // Where the edge lies in screen units, at twice the pixels, within a pixel and a half.
        const float units = 200.5f - 100.5f * ((float(y) + 0.5f) / 2.0f - 60.0f) / 300.0f;
        EXPECT_NEAR(float(x), 2.0f * units, 1.5f) << "row " << y;
        if (y % 2 == 1 && edge_x(p, y - 1, 200) != x) ++pairs_that_differ;
    }
    // A 640 x 480 picture scaled up would repeat every row twice; drawn at the full
    // size, the edge moves a pixel every three rows, within a pair about every third pair.
    EXPECT_GT(pairs_that_differ, 60);
}

TEST(Picture, LineWidthsFollowTheScale) {
    for (const int scale : {1, 2, 3}) {
        ASSERT_TRUE(open_drawable(640 * scale, 480 * scale));
        begin_screen_2d();
        glColor3f(0, 0, 0);
        set_line_width(1.0f);
        glBegin(GL_LINES);
        glVertex2f(0, 100.5f);
        glVertex2f(640, 100.5f);
        glEnd();
        glPopAttrib();
        glLineWidth(1);
        const Picture p = close_drawable(640 * scale, 480 * scale);
        int black = 0;
        for (int y = 0; y < p.height; ++y) black += p.at(320 * scale, y)[0] == 0;
        EXPECT_EQ(black, scale) << "scale " << scale;
    }
}

TEST(Picture, BarsAreBlackAroundAPictureThatClearsGreen) {
    ASSERT_TRUE(gl_test_context());
    ASSERT_TRUE(begin_render_target(1920, 1080));
    const PixelRect r = picture_rect();
    EXPECT_EQ(r.x, 240);
    EXPECT_EQ(r.width, 1440);
    EXPECT_EQ(r.height, 1080);
    // A layer that clears its picture green, as the terminal does.
    glClearColor(0.0f, 0.26f, 0.0f, 1.0f);
    clear_picture(GL_COLOR_BUFFER_BIT);
    const Picture p = close_drawable(1920, 1080);
    for (const int y : {0, 540, 1079}) {
        for (const int x : {0, 239, 1680, 1919}) {
            EXPECT_EQ(p.at(x, y)[1], 0) << x << "," << y;
            EXPECT_EQ(p.at(x, y)[3], 255) << x << "," << y;
        }
        for (const int x : {240, 960, 1679}) EXPECT_EQ(p.at(x, y)[1], 66) << x << "," << y;
    }
}

TEST(Picture, ANewSizeRedrawsTheWholePicture) {
    // A frame at one size, then the drawable grows (a window maximised): the viewport
    // and the clears take the new size, so nothing of the old frame or of an undrawn
    // border is left.
    ASSERT_TRUE(open_drawable(640, 480));
    draw_slanted_triangle();
    (void)close_drawable(640, 480);
    ASSERT_TRUE(open_drawable(1600, 1000));
    const PixelRect r = picture_rect();
    EXPECT_EQ(r.x, 133);
    EXPECT_EQ(r.width, 1333);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 133);
    EXPECT_EQ(viewport[2], 1333);
    EXPECT_EQ(viewport[3], 1000);
    draw_slanted_triangle();
    const Picture p = close_drawable(1600, 1000);
    // The triangle's corner (100, 60) in units is at the new scale; the picture's far
    // corner is white, the bars black.
    EXPECT_EQ(p.at(133 + int(101 * 1333 / 640), 62 * 1000 / 480)[0], 0);   // units (101, 62)
    EXPECT_EQ(p.at(133 + 1332, 999)[0], 255);
    EXPECT_EQ(p.at(132, 500)[0], 0);
    EXPECT_EQ(p.at(1466, 500)[0], 0);
}

// Flat sprites in a perspective view through the sprite buffer at half the picture's
// resolution, composited into the lower-left quarter of the picture only.
Picture sprites_composited(int scale) {
    const int w = 640 * scale, h = 480 * scale;
    EXPECT_TRUE(open_drawable(w, h));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    load_perspective(60.0, 1.0, 100.0);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    use_sprite_buffer(1);
    EXPECT_TRUE(begin_sprite_buffer(0.5f));
    glDisable(GL_DEPTH_TEST);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    sprite_blend(false);
    draw_billboard_quad(m, -2.0f, -1.0f, -10.0f, 3.0f, 0.9f, 0.2f, 0.1f, 0.75f);
    sprite_blend(true);
    draw_billboard_quad(m, -4.0f, -2.5f, -12.0f, 2.5f, 0.1f, 0.6f, 0.9f, 0.5f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    const PixelRect quarter{picture_rect().x, picture_rect().y, w / 2, h / 2};
    end_sprite_buffer_in(&quarter, 1, -1.0f);
    use_sprite_buffer(-1);
    return close_drawable(w, h);
}

TEST(Picture, ScissoredSpriteCompositeAtScale2IsTheScale1OneScaled) {
    const Picture one = sprites_composited(1), two = sprites_composited(2);
    int differ = 0, coloured = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = two.at(2 * x, 2 * y)[c] + two.at(2 * x + 1, 2 * y)[c] + two.at(2 * x, 2 * y + 1)[c] +
                                two.at(2 * x + 1, 2 * y + 1)[c];
                const int mean = (sum + 2) / 4, a = one.at(x, y)[c];
                differ += std::abs(mean - a) > 4;
                coloured += a != 255;
                // Outside the quarter nothing is composited at either size.
                if (x >= 320 || y < 240) {
                    ASSERT_EQ(a, 255) << x << "," << y;
                }
            }
    EXPECT_GT(coloured, 20000);           // the sprites do show in the quarter
    EXPECT_LT(differ, coloured / 50);     // the same picture but along the sprites' edges
}

}  // namespace
