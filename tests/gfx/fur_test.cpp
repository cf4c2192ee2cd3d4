// The rotational fur filter and the alpha-weighted mip chain.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "procgen/procgen.h"
#include "tests/gl_context.h"

namespace {

// Tests the pixel arithmetic from the bottom up: blending one pair, blending and halving whole
// pictures in place, rotating, then the fluff filter and mip chain that combine these steps.
// Expected pictures are mostly rebuilt here with blend_pixels or rotate_image, so the literal
// results in the pair table anchor the later comparisons. Pictures come from seeded noise and are
// passed on as a headed view of the same pixels. The mip tests also need a GL context and read
// their results back from the bound texture.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

TEST(PairBlend, WeightsEachPixelByItsAlpha) {
    // A pixel weighs its alpha plus 1, so a fully transparent pair still has a divisor. Colours
    // are scaled by k = 65536 / (sum of weights) and shifted down 16 bits, truncating twice: for
    // 255 against 0, k = 65536 / 257 = 255 and 200 * 256 * 255 / 65536 gives 199. Alpha is the
    // plain average rounded up: (255 + 0 + 1) / 2 = 128.
    const struct { uint32_t p, q, expected; } cases[] = {
        {rgba(10, 20, 30, 0), rgba(30, 40, 50, 0), rgba(20, 30, 40, 0)},          // transparent pair: 1 : 1
        {rgba(200, 100, 50, 255), rgba(0, 0, 0, 0), rgba(199, 99, 49, 128)},      // opaque vs transparent: 256 : 1
        {rgba(0, 0, 0, 0), rgba(200, 100, 50, 255), rgba(199, 99, 49, 128)},
        {rgba(255, 0, 0, 255), rgba(0, 255, 0, 255), rgba(127, 127, 0, 255)},     // opaque pair
        {rgba(255, 255, 255, 255), rgba(255, 255, 255, 255), rgba(255, 255, 255, 255)},
        {rgba(90, 60, 30, 1), rgba(90, 60, 30, 2), rgba(89, 59, 29, 2)},          // k = 65536 / 5 truncates
    };
    for (const auto& c : cases) EXPECT_EQ(blend_pixels(c.p, c.q), c.expected) << std::hex << c.p << " " << c.q;
}

// A width x height picture of pseudo-random pixels with `pad` spare pixels a row.
struct Picture {
    // The stride is in bytes and includes the spare pixels, while the vector counts whole pixels:
    // width 5 with pad 2 gives 28 bytes and 7 entries a row.
    int width, height, stride;
    std::vector<uint32_t> pixels;
};

// The same seed gives the same picture, since unsigned overflow wraps. Padding is filled too, so a
// stray write into it shows up.
Picture random_picture(int width, int height, int pad, uint32_t seed) {
    Picture p{width, height, (width + pad) * 4, std::vector<uint32_t>(size_t(width + pad) * height)};
    for (uint32_t& v : p.pixels) {
        seed = seed * 1664525u + 1013904223u;
        v = seed;
    }
    return p;
}

// Only the stride bounds x, so x >= width reads the padding of that row.
uint32_t at(const Picture& p, int x, int y) { return p.pixels[size_t(y) * (p.stride / 4) + x]; }

TEST(BlendImages, BlendsInPlaceAndKeepsRowPadding) {
    Picture a = random_picture(5, 3, 2, 1);
    // The copy is needed because the blend overwrites its own first input.
    const Picture original = a, b = random_picture(5, 3, 2, 2);
    blend_images(a.pixels.data(), a.pixels.data(), b.pixels.data(), 5, 3, a.stride);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(at(a, x, y), blend_pixels(at(original, x, y), at(b, x, y)));
        EXPECT_EQ(at(a, 5, y), at(original, 5, y));
        EXPECT_EQ(at(a, 6, y), at(original, 6, y));
    }
}

// Halving in place works front to back: output r comes from inputs 2r and 2r + 1, so a write never
// lands on an input still to be read. With 5 rows or columns the fifth has no partner and is
// dropped.
TEST(Halving, RowsAndColumnsPairUpInPlace) {
    const Picture original = random_picture(5, 5, 1, 3);
    Picture rows = original;
    halve_rows(rows.pixels.data(), 5, 5, rows.stride);
    for (int x = 0; x < 5; ++x) {
        for (int r = 0; r < 2; ++r) EXPECT_EQ(at(rows, x, r), blend_pixels(at(original, x, 2 * r), at(original, x, 2 * r + 1)));
        EXPECT_EQ(at(rows, x, 2), at(original, x, 2));  // only floor(5 / 2) rows are written
        EXPECT_EQ(at(rows, x, 4), at(original, x, 4));
    }
    Picture columns = original;
    halve_columns(columns.pixels.data(), 5, 5, columns.stride);
    for (int y = 0; y < 5; ++y) {
        for (int n = 0; n < 2; ++n) EXPECT_EQ(at(columns, n, y), blend_pixels(at(original, 2 * n, y), at(original, 2 * n + 1, y)));
        EXPECT_EQ(at(columns, 2, y), at(original, 2, y));
        // Column 5 is the spare pixel of each row.
        EXPECT_EQ(at(columns, 5, y), at(original, 5, y));
    }
}

TEST(Rotation, AngleZeroReproducesTheSource) {
    const Picture src = random_picture(64, 48, 3, 4);
    // Other noise than the source, so a rotation that wrote nothing would fail.
    Picture dst = random_picture(64, 48, 3, 5);
    rotate_image(dst.pixels.data(), src.pixels.data(), 64, 48, src.stride, 32, 24, 0.0f);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(at(dst, x, y), at(src, x, y)) << x << "," << y;
}

TEST(Rotation, QuarterTurnMovesPixelsAndRepeatsBorders) {
    const Picture src = random_picture(8, 8, 0, 6);
    Picture dst = src;
    rotate_image(dst.pixels.data(), src.pixels.data(), 8, 8, src.stride, 4, 4, float(M_PI / 2));
    // Destination (j, i) samples source (i, 8 - j); row 8 lies outside and repeats row 7.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) EXPECT_EQ(at(dst, j, i), at(src, i, j == 0 ? 7 : 8 - j)) << j << "," << i;
}

TEST(Rotation, CornersOutsideThePictureTakeEdgeColours) {
    Picture src{32, 32, 128, std::vector<uint32_t>(32 * 32, rgba(200, 120, 40, 255))};
    Picture dst = random_picture(32, 32, 0, 7);
    rotate_image(dst.pixels.data(), src.pixels.data(), 32, 32, 128, 16, 16, 0.7f);
    // One source colour makes the result independent of which edge pixel is picked. The corners
    // lie about 22.6 pixels from the centre and turn out past the 16-pixel half width, so they
    // need the clamping.
    for (uint32_t v : dst.pixels) ASSERT_EQ(v, rgba(200, 120, 40, 255));
}

// Borrows the pixels: the filter's writes land in p, which must outlive the result. The byte size
// covers padding, and dividing it by the height gives the row stride.
HeadedImage headed(Picture& p) {
    return {uint32_t(p.width), uint32_t(p.height), reinterpret_cast<uint8_t*>(p.pixels.data()),
            uint32_t(p.pixels.size() * 4), 4};
}

TEST(Fluff, ZeroPassesLeavesThePictureAndAngle) {
    HeadedImage& fur = *fur_image();
    const std::vector<uint8_t> before(fur.pixels, fur.pixels + fur.byte_size);
    EXPECT_EQ(fluff_image(fur, 0, 0.3f), 0.3f);
    EXPECT_EQ(std::memcmp(before.data(), fur.pixels, fur.byte_size), 0);
}

TEST(Fluff, EachPassBlendsWithATurnedCopyAndDoublesTheAngle) {
    Picture p = random_picture(16, 16, 0, 8);
    Picture expected = p, scratch = p;
    // The second pass turns the result of the first, not the original picture. The angles are
    // powers of two, so doubling 0.25 twice gives exactly 1.0.
    for (float angle : {0.25f, 0.5f}) {
        rotate_image(scratch.pixels.data(), expected.pixels.data(), 16, 16, 64, 8, 8, angle);
        blend_images(expected.pixels.data(), expected.pixels.data(), scratch.pixels.data(), 16, 16, 64);
    }
    HeadedImage image = headed(p);
    EXPECT_EQ(fluff_image(image, 2, 0.25f), 1.0f);
    EXPECT_EQ(p.pixels, expected.pixels);
}

// Runs in a child process whose address space cannot grow by the 64 MiB the
// picture's header claims (more than malloc ever serves from freed memory);
// exits with 3 when the filter reported the failure and left the picture alone.
void fluff_without_memory() {
    Picture p = random_picture(4, 4, 0, 9);
    const std::vector<uint32_t> before = p.pixels;
    HeadedImage image = headed(p);
    image.byte_size = 64u << 20;
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first number in statm is the total address space in pages. One spare MiB leaves room for
    // small allocations but not for 64.
    const rlim_t bytes = rlim_t(pages) * 4096 + (1 << 20);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    // Failure comes back as NaN, which compares unequal to everything, hence isnan.
    const bool failed = std::isnan(fluff_image(image, 1, 0.5f));  // never reaches the pixels
    std::_Exit(failed && p.pixels == before ? 3 : 4);
}

TEST(Fluff, FailedScratchAllocationFailsAndLeavesThePicture) {
    // The sanitizers reserve terabytes of address space for their shadow memory and
    // stop the process on a failed allocation: the limit cannot be tried there.
    if (SANITIZED_BUILD) GTEST_SKIP() << "address-space limits do not mix with the sanitizers";
    EXPECT_EXIT(fluff_without_memory(), testing::ExitedWithCode(3), "");
}

class Mipmaps : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl_test_context()); }
    // Reads the texture currently bound, so the upload must leave its own bound. An undefined
    // level reports size 0 and ends the list; the bound of 12 leaves room to notice surplus
    // levels.
    static std::vector<int> level_sizes(GLenum which) {
        std::vector<int> sizes;
        for (int level = 0; level < 12; ++level) {
            GLint v = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &v);
            if (v == 0) break;
            sizes.push_back(v);
        }
        return sizes;
    }
};

TEST_F(Mipmaps, NineLevelsWeightedByAlpha) {
    // Left half opaque red, right half transparent black.
    Picture p{256, 256, 1024, std::vector<uint32_t>(256 * 256)};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) p.pixels[y * 256 + x] = x < 128 ? rgba(255, 0, 0, 255) : 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    ASSERT_EQ(upload_filtered_mipmaps(texture, headed(p)), 1);
    EXPECT_EQ(level_sizes(GL_TEXTURE_WIDTH), (std::vector<int>{256, 128, 64, 32, 16, 8, 4, 2, 1}));
    EXPECT_EQ(level_sizes(GL_TEXTURE_HEIGHT), (std::vector<int>{256, 128, 64, 32, 16, 8, 4, 2, 1}));
    GLint min_filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
    uint8_t last[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 8, GL_RGBA, GL_UNSIGNED_BYTE, last);
    // Opaque red outweighs transparent black 256 to 1 where the halves meet; the margin below 255
    // allows for truncation.
    EXPECT_GE(last[0], 250);  // a plain average would give about 128
    EXPECT_EQ(last[1], 0);
    EXPECT_NEAR(last[3], 128, 1);
    // Level 1 is exactly the pair blends of 2 x 2 blocks.
    std::vector<uint32_t> level1(128 * 128);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    // The edge at x = 128 falls between blocks: texel 63 covers columns 126 and 127, texel 64
    // covers 128 and 129.
    EXPECT_EQ(level1[63], rgba(255, 0, 0, 255));
    EXPECT_EQ(level1[64], 0u);
}

TEST_F(Mipmaps, SingleRowHalvesOnlyHorizontally) {
    Picture p = random_picture(256, 1, 0, 10);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    ASSERT_EQ(upload_filtered_mipmaps(texture, headed(p)), 1);
    EXPECT_EQ(level_sizes(GL_TEXTURE_WIDTH), (std::vector<int>{256, 128, 64, 32, 16, 8, 4, 2, 1}));
    // The height has to stay at 1, as halving it would give 0.
    EXPECT_EQ(level_sizes(GL_TEXTURE_HEIGHT), std::vector<int>(9, 1));
}

TEST_F(Mipmaps, OddStrideIsRefusedAndTheFurPictureUploads) {
    Picture p = random_picture(4, 4, 0, 11);
    HeadedImage odd = headed(p);
    // The claimed 68 bytes exceed the 64 that exist, so the refusal has to come before any pixel
    // is read.
    odd.byte_size = 4 * 17;  // 17 bytes a row
    GLuint texture = 0;
    glGenTextures(1, &texture);
    EXPECT_EQ(upload_filtered_mipmaps(texture, odd), 0);
    GLint depth = -1;
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
    // Refusal and success must both leave the client attribute stack balanced; starting from -1
    // shows that the query really wrote a value.
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(upload_filtered_mipmaps(texture, *fur_image()), 1);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);
}

}  // namespace
