// The loader steps' textures and tables, read back from GL and the arena.
#include <GL/gl.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/random.h"
#include "tests/text/text_fixture.h"

namespace {

// Reads one mip level back as alpha bytes. width and height must be the true size of that level,
// since GL writes the whole level into the vector. The texture stays bound afterwards, and callers
// use that to query its parameters.
std::vector<uint8_t> read_alpha(unsigned texture, int level, int width, int height) {
    std::vector<uint8_t> texels(size_t(width * height));
    glBindTexture(GL_TEXTURE_2D, texture);
    // With the default alignment of 4, the 2-byte rows of a 2 x 4 level would be padded and the
    // read would run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

TEST(GlyphTable, AlphabetHasTexturesEverythingElseNone) {
    ASSERT_TRUE(text_ready());
    const std::string alphabet = font_alphabet();
    std::set<int> ids;
    for (int c = 0; c < 256; ++c) {
        // The space is in the alphabet but has no bitmap, so it must report -1 like a character
        // outside the alphabet.
        const bool has_glyph = c != 0 && c != ' ' && c < 128 && alphabet.find(char(c)) != std::string::npos;
        const int id = glyph_texture(static_cast<unsigned char>(c));
        if (has_glyph) {
            EXPECT_GT(id, 0) << "code " << c;
            ids.insert(id);
        } else {
            EXPECT_EQ(id, -1) << "code " << c;
        }
        // The table has 128 entries, so higher codes can be checked only through glyph_texture.
        if (c < 128) {
            EXPECT_EQ(glyph_table().texture[c], id);
        }
    }
    // A set drops repeated ids, so two characters sharing one texture would make the count fall
    // short.
    EXPECT_EQ(ids.size(), 75u);
}

TEST(GlyphTable, GlyphTexturesHoldTheFontWithMipmaps) {
    ASSERT_TRUE(text_ready());
    const std::string alphabet = font_alphabet();
    // The double quote is the last glyph, index 74, so it also checks the end of the bitmap data.
    for (const char c : {'a', 'Q', '@', '"', '\\', '/'}) {
        const size_t p = alphabet.find(c);
        const std::vector<uint8_t> want(font_glyphs().data() + p * 64, font_glyphs().data() + p * 64 + 64);
        EXPECT_EQ(read_alpha(unsigned(glyph_texture(uint8_t(c))), 0, 8, 8), want) << c;
        GLint width = 0, min_filter = 0, mag_filter = 0;
        // Queries the texture that read_alpha left bound. Level 3 of an 8 x 8 texture is 8 >> 3 =
        // 1 texel wide; a missing level would report 0.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
        EXPECT_EQ(width, 1) << "1 x 1 mipmap of " << c;
        EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(mag_filter, GL_NEAREST);
    }
}

TEST(TerminalTextures, ScanBarRowsAndLogoParts) {
    ASSERT_TRUE(text_ready());
    const std::vector<uint8_t> bar = read_alpha(scan_bar_texture(), 0, 4, 8);
    const uint8_t rows[8] = {0, 7, 31, 127, 63, 31, 15, 7};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(bar[size_t(y * 4 + x)], rows[y]) << x << "," << y;
    // The 2 x 4 level averages pairs of rows; its 2-byte rows are packed tightly in
    // the upload, so they come back in order rather than shifted by padding.
    const std::vector<uint8_t> half = read_alpha(scan_bar_texture(), 1, 2, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_NEAR(half[size_t(y * 2 + x)], (rows[2 * y] + rows[2 * y + 1]) / 2, 1) << x << "," << y;

    // The left part takes 256 * 32 = 8192 bytes and the right part the following 32 * 32 = 1024.
    ASSERT_EQ(raw_image_size(0), 9216u);
    const uint8_t* logo = raw_image(0);
    EXPECT_EQ(read_alpha(logo_textures().left, 0, 256, 32), std::vector<uint8_t>(logo, logo + 8192));
    EXPECT_EQ(read_alpha(logo_textures().right, 0, 32, 32), std::vector<uint8_t>(logo + 8192, logo + 9216));
}

TEST(TerminalTextures, PageThreeLinesCarryTheName) {
    ASSERT_TRUE(text_ready());
    const char* const* lines = page_three_lines();
    ASSERT_NE(lines, nullptr);
    // generate_name reseeds from the calendar seed, so setting 7 again yields the name the loader
    // copied, whatever was drawn in between.
    set_fixed_calendar_seed(7);
    char name[8];
    generate_name(name);
    for (int i = 0; i < page_three_line_count; ++i) {
        ASSERT_NE(lines[i], nullptr);
        std::string want = page_three_text(i);
        if (i == 9) want.replace(17, 7, name);
        EXPECT_EQ(std::string(lines[i]), want) << "line " << i;
        // Each line lives in a 34-byte arena buffer, which leaves 33 characters and the
        // terminator.
        EXPECT_LE(want.size(), 33u);
    }
    EXPECT_EQ(lines[12], nullptr);
    EXPECT_EQ(std::string(lines[9]).substr(0, 17), "(some guy called ");
    EXPECT_EQ(std::string(lines[6]), "\"pre-emptive strike.\"");
}

// Noise A holds the first 16 384 draws after seed 0xDEADBEEF, noise B the next;
// alpha is bits 8..14 of each draw and the sequence is left 32 768 draws on.
TEST(NoiseTextures, TwoBlocksOfDrawsFromTheFixedSeed) {
    ASSERT_TRUE(text_ready());
    // Run again so that the generator stands just after the loader's own draws, whichever tests
    // ran before.
    ASSERT_EQ(init_noise_textures(), 1);
    // Draw 32 769 of the sequence. It matches the replay below only if the loader, its warm-up
    // calls included, consumed exactly two blocks of 128 * 128 draws.
    const int after = random_next();
    random_seed(0xDEADBEEFu);
    std::vector<uint8_t> want_a(128 * 128), want_b(128 * 128);
    // A draw of 0x1234 becomes alpha 0x12. The loader keeps bits 8..15, so equality also shows
    // that bit 15 is clear in every draw.
    for (uint8_t& a : want_a) a = uint8_t((random_next() >> 8) & 0x7F);
    for (uint8_t& b : want_b) b = uint8_t((random_next() >> 8) & 0x7F);
    EXPECT_EQ(after, random_next());
    const std::vector<uint8_t> a = read_alpha(noise_textures().a, 0, 128, 128);
    const std::vector<uint8_t> b = read_alpha(noise_textures().b, 0, 128, 128);
    EXPECT_EQ(a, want_a);
    EXPECT_EQ(b, want_b);
    EXPECT_NE(a, b);
    GLint wrap = 0;
    // Noise B is the texture still bound here, from the last read_alpha.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
}

}  // namespace

namespace {

// The embedded font: 75 distinct, non-empty glyphs whose pixels are clear or set
// (250 or 255), after a 76-character alphabet ending in a double quote and a space.
TEST(FontAsset, GlyphsAreDistinctAndBinary) {
    const std::string alphabet = font_alphabet();
    ASSERT_EQ(alphabet.size(), 76u);
    EXPECT_EQ(alphabet.substr(74), "\" ");
    // The space at index 75 has no bitmap, hence 75 glyphs of 64 bytes for 76 characters.
    ASSERT_EQ(font_glyphs().size(), 75u * 64u);
    std::set<std::vector<uint8_t>> distinct;
    for (int g = 0; g < 75; ++g) {
        const std::vector<uint8_t> bits(font_glyphs().data() + g * 64, font_glyphs().data() + g * 64 + 64);
        int set = 0;
        for (uint8_t b : bits) {
            EXPECT_TRUE(b == 0 || b == 250 || b == 255) << "glyph " << alphabet[size_t(g)];
            set += b != 0;
        }
        // An empty glyph would let cell_shows pass on a cell where nothing was drawn.
        EXPECT_GT(set, 0) << "glyph " << alphabet[size_t(g)] << " is empty";
        distinct.insert(bits);
    }
    // With two equal glyphs, cell_shows could not tell one character from the other.
    EXPECT_EQ(distinct.size(), 75u);
}

}  // namespace
