// Power-of-two tiles and the screen image table, read back from the headless context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/assets.h"
#include "gfx/gfx.h"
#include "tests/gl_context.h"

namespace {

// A side length and the tiles it must split into, which are the set bits of its binary form.
struct SideCase {
    uint32_t size;
    std::vector<uint32_t> tiles;  // sizes, largest first
};

const SideCase side_cases[] = {
    {640, {512, 128}},           {480, {256, 128, 64, 32}},       {528, {512, 16}},
    {290, {256, 32, 2}},         {365, {256, 64, 32, 8, 4, 1}},   {1024, {1024}},
    {128, {128}},                {0, {}},
};

TEST(TileGeometry, SidesSplitIntoDescendingPowersOfTwo) {
    // Tiles lie end to end, so each offset must equal the sum of the larger tiles before it. For
    // 480 the sizes 256, 128, 64, 32 start at 0, 256, 384 and 448.
    for (const SideCase& c : side_cases) {
        ASSERT_EQ(bit_count(c.size), c.tiles.size()) << c.size;
        uint32_t start = 0;
        for (unsigned n = 0; n < c.tiles.size(); ++n) {
            EXPECT_EQ(nth_largest_bit(c.size, n), c.tiles[n]) << c.size << " tile " << n;
            EXPECT_EQ(tile_offset(c.size, n), start) << c.size << " tile " << n;
            start += c.tiles[n];
        }
        EXPECT_EQ(tile_offset(c.size, unsigned(c.tiles.size())), c.size);
        // Asking past the last tile gives 0x80000000, not 0. A side with its top bit set returns
        // the same value for a real tile, so loops have to stop at bit_count.
        EXPECT_EQ(nth_largest_bit(c.size, unsigned(c.tiles.size())), 0x80000000u);
    }
}

// An image is a grid of column tiles by row tiles: 320 has 2 set bits and 365 has 6, which makes
// 12.
TEST(TileGeometry, TileCountsOfWholeImages) {
    const struct { uint32_t w, h; unsigned tiles; } cases[] = {
        {640, 480, 8}, {528, 290, 6}, {320, 365, 12}, {1024, 512, 1}, {128, 128, 1}};
    for (const auto& c : cases) EXPECT_EQ(bit_count(c.w) * bit_count(c.h), c.tiles) << c.w << "x" << c.h;
    EXPECT_EQ(tile_offset(640, 1), 512u);
    EXPECT_EQ(tile_offset(640, 2), 640u);
    EXPECT_EQ(nth_largest_bit(0x80000001u, 0), 0x80000000u);
    EXPECT_EQ(tile_offset(0x80000001u, 1), 0x80000000u);
}

// Formats outside the supported set, GL_BGRA among them, give 0.
TEST(TileGeometry, BytesPerPixelByFormat) {
    const struct { GLenum format; int bytes; } cases[] = {{GL_ALPHA, 1}, {GL_LUMINANCE, 1}, {GL_LUMINANCE_ALPHA, 2},
                                                           {GL_RGB, 3},   {GL_RGBA, 4},      {GL_BGRA, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(bytes_per_pixel(c.format), c.bytes) << c.format;
}

// Maps one unit to one pixel with the origin at the top left, as in gl_read_rgba. White under
// GL_MODULATE and no blending let texels through unchanged, and the uneven clear colour makes
// undrawn pixels stand out.
void screen_view() {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(128 / 255.0f, 64 / 255.0f, 191 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Without stored alpha a read returns 255 for it whatever was drawn, so expect_on_screen then
// compares colour only.
bool framebuffer_has_alpha() {
    GLint bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &bits);
    return bits >= 8;
}

// Expects the top-left width x height of the frame to equal the image (RGB images: alpha 255).
void expect_on_screen(const uint8_t* pixels, int width, int height, int bytes) {
    const std::vector<uint8_t> frame = gl_read_rgba();
    const bool alpha = framebuffer_has_alpha();
    int wrong = 0;
    // Images larger than the window are compared only where they are visible.
    for (int y = 0; y < height && y < 480; ++y) {
        for (int x = 0; x < width && x < 640; ++x) {
            const uint8_t* s = pixels + (size_t(y) * width + x) * bytes;
            const uint8_t* f = frame.data() + (size_t(y) * 640 + x) * 4;
            const uint8_t a = bytes == 4 ? s[3] : 255;
            if (f[0] != s[0] || f[1] != s[1] || f[2] != s[2] || (alpha && f[3] != a)) {
                // Reports the first five mismatches by position but counts them all, so a shifted
                // image does not flood the log.
                if (wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct ImageCase {
    uint32_t width, height;
    GLenum format;
};

class TileDrawing : public testing::TestWithParam<ImageCase> {};

TEST_P(TileDrawing, ReproducesTheSourcePixelForPixel) {
    ASSERT_TRUE(gl_test_context());
    const ImageCase c = GetParam();
    const int bytes = bytes_per_pixel(c.format);
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * bytes);
    // The fixed start value repeats the same noise on each run, and noise exposes swapped, shifted
    // or filtered tiles that a flat picture would hide. The top byte is taken because the low bits
    // of such a generator repeat quickly.
    uint32_t state = 12345;
    for (uint8_t& p : pixels) {
        state = state * 1664525u + 1013904223u;
        p = uint8_t(state >> 24);
    }
    screen_view();
    GLuint* tiles = upload_image_tiles(pixels.data(), c.width, c.height, c.format);
    ASSERT_NE(tiles, nullptr);
    // The return value counts rows of tiles, not tiles: 640 x 480 uses 8 tiles but returns 4.
    EXPECT_EQ(draw_image_tiles(tiles, c.width, c.height), int(bit_count(c.height)));
    expect_on_screen(pixels.data(), int(c.width), int(c.height), bytes);
    // Every tile is an RGBA texture, whatever the source format.
    glBindTexture(GL_TEXTURE_2D, tiles[0]);
    GLint alpha_size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha_size);
    EXPECT_GE(alpha_size, 8);
    // The caller owns the returned array and releases it with free.
    std::free(tiles);
}

INSTANTIATE_TEST_SUITE_P(Images, TileDrawing,
                         testing::Values(ImageCase{640, 480, GL_RGB}, ImageCase{640, 480, GL_RGBA},
                                         ImageCase{320, 365, GL_RGBA}, ImageCase{320, 365, GL_RGB},
                                         ImageCase{528, 290, GL_RGBA}, ImageCase{128, 128, GL_RGB}),
                         [](const testing::TestParamInfo<ImageCase>& info) {
                             // The name needs size and format together, since gtest requires
                             // unique names and two sizes appear in both formats.
                             const ImageCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                    (c.format == GL_RGB ? "_rgb" : "_rgba");
                         });

TEST(TileDrawingEdge, HeightZeroDrawsNothing) {
    ASSERT_TRUE(gl_test_context());
    screen_view();
    const uint8_t pixels[4 * 4 * 4] = {};
    GLuint* tiles = upload_image_tiles(pixels, 4, 4, GL_RGBA);
    ASSERT_NE(tiles, nullptr);
    // The texture is valid, but height 0 has no set bits and so no rows. Pixel (1, 1), which the 4
    // x 4 image would have covered, keeps the clear colour.
    EXPECT_EQ(draw_image_tiles(tiles, 4, 0), 0);
    const Rgba p = gl_pixel(1, 1);
    EXPECT_EQ(p.r, 128);
    EXPECT_EQ(p.b, 191);
    std::free(tiles);
}

TEST(ScreenImages, TableRowsDescribeTheEmbeddedPictures) {
    // A row with format 0 ends the table, and the count of rows before it has to match
    // screen_image_count.
    int rows = 0;
    while (screen_image(rows).format != 0) ++rows;
    ASSERT_EQ(rows, screen_image_count);
    for (int i = 0; i < rows; ++i) {
        const ScreenImage& s = screen_image(i);
        // Row i takes its pixels from raw image 12 + i, so a row inserted in only one of the two
        // lists shows up here as a size mismatch.
        EXPECT_EQ(raw_image_size(12 + i), s.width * s.height * uint32_t(bytes_per_pixel(s.format))) << i;
    }
    EXPECT_EQ(screen_image(13).width, 1024u);
    EXPECT_EQ(screen_image(1).format, uint32_t(GL_RGB));
}

TEST(ScreenImages, LoadedRowsDrawTheirPicturesExactly) {
    ASSERT_TRUE(gl_test_context());
    // Loading comes first, as the tile arrays and draws below depend on it.
    ASSERT_EQ(init_screen_images(), 1);
    for (int i = 0; i < screen_image_count; ++i) ASSERT_NE(screen_image_tiles(i), nullptr) << i;
    // Row 13 is one 1024 x 512 tile.
    glBindTexture(GL_TEXTURE_2D, screen_image_tiles(13)[0]);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 1024);
    for (int row : {6, 9, 12}) {
        // Clears between rows, so a picture cannot pass on pixels left by the one before.
        screen_view();
        const ScreenImage& s = screen_image(row);
        EXPECT_EQ(draw_screen_image(row), int(bit_count(s.height)));
        expect_on_screen(raw_image(12 + row), int(s.width), int(s.height), bytes_per_pixel(s.format));
    }
}

}  // namespace
