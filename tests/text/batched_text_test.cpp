// The batched text drawer against a glyph-by-glyph reference: the same texts drawn
// both ways must give the same picture, byte for byte.
#include <GL/gl.h>

#include <cstring>
#include <string>

#include "assets/assets.h"
#include "gfx/gfx.h"
#include "tests/text/text_fixture.h"

namespace {

// The reference: each glyph from its own texture, one bind and one quad at a time.
void draw_text_glyph_by_glyph(float x, float y, TextColour colour, const char* text, float scale, int cursor) {
    const float g = 8.0f * scale, a = 9.0f * scale;
    begin_screen_2d(640, 480);
    glShadeModel(GL_FLAT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    const GLubyte rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    glColor4ubv(rgba);
    for (const char* p = text; *p; ++p) {
        const int texture = glyph_texture(static_cast<unsigned char>(*p));
        if (texture >= 0) {
            glBindTexture(GL_TEXTURE_2D, GLuint(texture));
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0); glVertex2f(x, y);
            glTexCoord2f(1, 0); glVertex2f(x + g, y);
            glTexCoord2f(1, 1); glVertex2f(x + g, y + g);
            glTexCoord2f(0, 1); glVertex2f(x, y + g);
            glEnd();
        }
        x += a;
    }
    glDisable(GL_TEXTURE_2D);
    if (cursor) {
        glBegin(GL_QUADS);
        glVertex2f(x, y);
        glVertex2f(x + g, y);
        glVertex2f(x + g, y + g);
        glVertex2f(x, y + g);
        glEnd();
    }
    glPopAttrib();
}

using Drawer = void (*)(float, float, TextColour, const char*, float, int);

// A terminal-green background, so that blending over a lit picture is compared too.
void clear_terminal() {
    glClearColor(0.0f, 0.26f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
}

testing::AssertionResult same_picture(const Frame& got, const Frame& want) {
    size_t lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const Rgba a = got.at(x, y), b = want.at(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(a.r) << ","
                                                   << int(a.g) << "," << int(a.b) << ", glyph by glyph "
                                                   << int(b.r) << "," << int(b.g) << "," << int(b.b);
            lit += b.g > 70 || b.r > 0;
        }
    if (lit == 0) return testing::AssertionFailure() << "nothing was drawn";
    return testing::AssertionSuccess();
}

// A typed page as type_page draws it: complete lines, the line being typed and its cursor.
void draw_page(Drawer draw, const TransmissionPage& page, int order, int row, int cursor) {
    const int k = order - page.first_order;
    for (int i = 0; i < page.line_count && i <= k; ++i) {
        std::string line = page.lines[i];
        if (i == k) line = line.substr(0, size_t(row + 1));
        draw(33, float(page.line_y[i] + page.y_offset), terminal_green, line.c_str(), page.scale,
             i == k ? cursor : 0);
    }
}

struct PageCase {
    const char* name;
    int page, order, row;
};

const PageCase page_cases[] = {
    {"page1_half_typed", 1, 6, 12},
    {"page1_last_line", 1, 11, 20},
    {"page2_small", 2, 14, 30},
    {"page3_with_the_name", 3, 27, 28},
    {"page4_small", 4, 32, 10},
    {"page5", 5, 75, 10},
};

class BatchedPage : public testing::TestWithParam<PageCase> {};

// type_page itself draws the batched page; the reference draws the same lines glyph by glyph.
TEST_P(BatchedPage, TypedPageEqualsGlyphByGlyph) {
    ASSERT_TRUE(text_ready());
    const PageCase& c = GetParam();
    TransmissionPage* page = transmission_page(c.page);
    if (c.page == 3) page->lines = page_three_lines();
    page->blink_ms = 0;
    page->cursor = 0;
    clear_terminal();
    type_page(page, c.order, c.row, 250);   // reaches the period: the cursor turns on
    ASSERT_EQ(page->cursor, 1);
    const Frame batched = read_frame();
    clear_terminal();
    draw_page(draw_text_glyph_by_glyph, *page, c.order, c.row, 1);
    EXPECT_TRUE(same_picture(batched, read_frame()));
}

INSTANTIATE_TEST_SUITE_P(Pages, BatchedPage, testing::ValuesIn(page_cases),
                         [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Every glyph at several scales and colours, and every code the font lacks.
TEST(BatchedText, WholeAlphabetEqualsGlyphByGlyph) {
    ASSERT_TRUE(text_ready());
    const std::string alphabet = font_alphabet();
    std::string others;
    for (int c = 1; c < 256; ++c)
        if (glyph_texture(static_cast<unsigned char>(c)) < 0) others += char(c);
    const TextColour half_white{255, 255, 255, 128}, amber{255, 176, 32, 255};
    Frame got[2];
    const Drawer drawers[2] = {draw_text, draw_text_glyph_by_glyph};
    for (int d = 0; d < 2; ++d) {
        clear_terminal();
        drawers[d](0, 2, terminal_green, alphabet.substr(0, 70).c_str(), 1, 0);
        drawers[d](0, 12, amber, alphabet.substr(70).c_str(), 1, 1);
        drawers[d](3, 24, half_white, alphabet.substr(0, 35).c_str(), 2, 0);
        drawers[d](3, 44, scroll_white, alphabet.substr(35).c_str(), 2, 1);
        drawers[d](1, 64, terminal_green, alphabet.substr(0, 23).c_str(), 3, 0);
        drawers[d](1, 94, half_white, alphabet.substr(23, 23).c_str(), 3, 0);
        drawers[d](1, 124, amber, alphabet.substr(46).c_str(), 3, 1);
        drawers[d](5, 160, terminal_green, others.c_str(), 1, 1);
        drawers[d](7, 200, scroll_white, "Hello, \xe9 world ~ 2003!", 4, 1);
        got[d] = read_frame();
    }
    EXPECT_TRUE(same_picture(got[0], got[1]));
}

// Sets the minifying filter of every glyph texture.
void set_glyph_min_filter(GLint filter) {
    for (int c = 0; c < 128; ++c) {
        if (glyph_texture(uint8_t(c)) < 0) continue;
        glBindTexture(GL_TEXTURE_2D, GLuint(glyph_texture(uint8_t(c))));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
}

// The closing scroll moves by fractions of a pixel: texel edges then fall anywhere
// between pixel centres, and both ways must still pick the same texel. At scale 1 a
// glyph texture is neither magnified nor minified, which GL counts as magnification
// (nearest); llvmpipe's level-of-detail rounding sometimes takes it for minification
// and then blends neighbouring texels of the glyph's own texture, so the reference
// samples its textures nearest in both cases, as GL defines it.
TEST(BatchedText, FractionalPositionsEqualGlyphByGlyph) {
    ASSERT_TRUE(text_ready());
    const char* line = "we would like to send xmas cards to the following people";
    Frame got[2];
    const Drawer drawers[2] = {draw_text, draw_text_glyph_by_glyph};
    set_glyph_min_filter(GL_NEAREST);
    for (int d = 0; d < 2; ++d) {
        clear_black();
        // Offsets from 0 to 1 in steps of 1/46 plus odd remainders, rows 10 pixels apart.
        for (int k = 0; k < 46; ++k) {
            const float fraction = float(k) / 46.0f + (k % 3 == 0 ? 0.0f : 0.0009765625f * float(k % 7));
            const float x = float(4 + (k % 5));
            drawers[d](x + (k % 2 ? fraction : 0.0f), float(10 * k) + fraction, scroll_white, line, 1, 0);
        }
        got[d] = read_frame();
    }
    set_glyph_min_filter(GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_TRUE(same_picture(got[0], got[1]));
}

}  // namespace
