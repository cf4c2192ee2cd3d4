// The text drawer, read back from a real GL context: where glyphs land, how the
// pen advances and where the cursor block sits.
#include <GL/gl.h>

#include <string>

#include "assets/assets.h"
#include "tests/text/text_fixture.h"

namespace {

struct DrawCase {
    const char* name;
    const char* text;
    int scale;
    int cursor;
    const char* cells;   // expected per cell: the glyph's character, ' ' blank, '#' cursor block
};

const DrawCase draw_cases[] = {
    {"space_advances_scale1", "a b", 1, 0, "a b "},
    {"space_advances_scale2", "a b", 2, 0, "a b "},
    {"space_advances_scale3", "a b", 3, 0, "a b "},
    {"cursor_after_last", "Hi", 2, 1, "Hi# "},
    {"cursor_after_trailing_space", "ab ", 1, 1, "ab # "},
    {"outside_alphabet_advances", "a\xe9\tb~", 2, 1, "a  b #"},
    {"high_codes_draw_nothing", "\x80\xff" "x", 1, 0, "  x "},
};

class DrawTextCase : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawTextCase, CellsLandOnTheGrid) {
    ASSERT_TRUE(text_ready());
    const DrawCase& c = GetParam();
    clear_black();
    const int x = 40, y = 60;
    draw_text(float(x), float(y), terminal_green, c.text, float(c.scale), c.cursor);
    const Frame f = read_frame();
    const int advance = 9 * c.scale, cell = 8 * c.scale;
    for (int i = 0; c.cells[i]; ++i) {
        const int cx = x + i * advance;
        if (c.cells[i] == '#')
            EXPECT_TRUE(cell_solid(f, cx, y, c.scale, terminal_green)) << "cell " << i;
        else
            EXPECT_TRUE(cell_shows(f, cx, y, c.scale, c.cells[i], terminal_green)) << "cell " << i;
        // The gap column between cells stays dark.
        EXPECT_TRUE(area_black(f, cx + cell, y, cx + advance, y + cell)) << "gap after cell " << i;
    }
    // Nothing outside the line's band.
    EXPECT_TRUE(area_black(f, 0, 0, 640, y));
    EXPECT_TRUE(area_black(f, 0, y + cell, 640, 480));
    EXPECT_TRUE(area_black(f, 0, y, x, y + cell));
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawTextCase, testing::ValuesIn(draw_cases),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// Every glyph of the alphabet is drawn from its own bitmap, in order.
TEST(DrawText, WholeAlphabetMatchesTheFont) {
    ASSERT_TRUE(text_ready());
    const std::string alphabet = font_alphabet();
    ASSERT_EQ(alphabet.size(), 76u);
    const std::string first = alphabet.substr(0, 38), second = alphabet.substr(38);
    clear_black();
    draw_text(4, 10, terminal_green, first.c_str(), 1, 0);
    draw_text(4, 30, terminal_green, second.c_str(), 1, 0);
    const Frame f = read_frame();
    EXPECT_TRUE(text_shows(f, 4, 10, 1, first.c_str(), terminal_green));
    EXPECT_TRUE(text_shows(f, 4, 30, 1, second.c_str(), terminal_green));
}

// The glyph's alpha multiplies the colour's alpha (modulate), blended over the picture.
TEST(DrawText, ColourAlphaScalesTheGlyph) {
    ASSERT_TRUE(text_ready());
    clear_black();
    const TextColour half_white{255, 255, 255, 128};
    draw_text(100, 100, half_white, "H", 4, 0);
    const Frame f = read_frame();
    EXPECT_TRUE(cell_shows(f, 100, 100, 4, 'H', half_white));
}

// An empty text draws nothing; the cursor then sits in the first cell.
TEST(DrawText, EmptyTextPutsCursorAtStart) {
    ASSERT_TRUE(text_ready());
    clear_black();
    draw_text(200, 200, terminal_green, "", 2, 1);
    const Frame f = read_frame();
    EXPECT_TRUE(cell_solid(f, 200, 200, 2, terminal_green));
    EXPECT_TRUE(area_black(f, 216, 200, 640, 216));
}

// The loading phase's line: centred at scale 1 in terminal green, whatever texture
// environment a loading step left behind.
TEST(DrawText, LoadingLineIsCentredInGreen) {
    ASSERT_TRUE(text_ready());
    clear_black();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    draw_loading_line(300, "Calm: --gentle");       // 14 cells: 125 pixels wide
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    EXPECT_EQ(mode, GL_REPLACE) << "the caller's environment is restored";
    const Frame f = read_frame();
    EXPECT_TRUE(text_shows(f, 257, 300, 1, "Calm: --gentle", terminal_green));
    EXPECT_TRUE(area_black(f, 0, 290, 257, 320));
    EXPECT_TRUE(area_black(f, 382, 290, 640, 320));
}

}  // namespace
