// The closing scroll's content and motion, and the logo flash.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/assets.h"
#include "tests/text/text_fixture.h"

namespace {

TEST(ClosingScroll, SlotsHoldTheirTexts) {
    const std::string alphabet = font_alphabet();
    int filled = 0;
    for (int slot = 0; slot < closing_scroll_slots; ++slot) {
        const char* text = closing_scroll_text(slot);
        if (!text) continue;
        ++filled;
        EXPECT_GT(std::strlen(text), 0u) << slot;
        EXPECT_LE(std::strlen(text), 70u) << slot;
        for (const char* p = text; *p; ++p)
            EXPECT_NE(alphabet.find(*p), std::string::npos) << "slot " << slot << " has '" << *p << "'";
    }
    EXPECT_EQ(closing_scroll_text(-1), nullptr);
    EXPECT_EQ(closing_scroll_text(113), nullptr);
    // 6 opening lines, 3 credits, 2 greeting intro lines, 68 greetings, 1 more, 9 closing lines
    EXPECT_EQ(filled, 6 + 3 + 2 + 68 + 1 + 9);
    EXPECT_STREQ(closing_scroll_text(6), "glimmerhaven");
    EXPECT_STREQ(closing_scroll_text(2), "Ved A daze zev Adid av od urerodovaro rozod");
    EXPECT_STREQ(closing_scroll_text(108), "whatever you do, dont forget to vote in the xmas demo competition!");
    EXPECT_STREQ(closing_scroll_text(112), "https://glimmerhaven.example/");
    for (int slot : {16, 17, 18}) EXPECT_NE(std::strstr(closing_scroll_text(slot), ": "), nullptr) << slot;
    const std::string last = closing_scroll_text(91);
    EXPECT_TRUE(last.ends_with(" (well, whatever his nick happens to be)"));
    for (int slot = 23; slot < 90; ++slot) {
        const char* a = closing_scroll_text(slot);
        const char* b = closing_scroll_text(slot + 1);
        ASSERT_TRUE(a && b) << slot;
        EXPECT_LT(std::strcmp(a, b), 0) << "greetings out of order at slot " << slot;
        EXPECT_EQ(std::string(a), [&] { std::string s(a); std::transform(s.begin(), s.end(), s.begin(), ::tolower); return s; }())
            << "greetings are lower case";
    }
}

// First row at or below y0 with any lit pixel, or -1.
int first_lit_row(const Frame& f, int y0) {
    for (int y = y0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (f.at(x, y).g) return y;
    return -1;
}

TEST(ClosingScroll, LinesEnterAtTheBottomAndRiseCentred) {
    ASSERT_TRUE(text_ready());
    // 224 ms: 8.96 units up, not yet a whole line, so nothing has entered the window.
    clear_black();
    layer_closing_scroll(62, 0, 3968, 0, 224);
    EXPECT_TRUE(area_black(read_frame(), 0, 0, 640, 480));
    // Two more ms: the first slot enters as the window's last slot, below the bottom edge.
    clear_black();
    layer_closing_scroll(62, 0, 3968, 224, 2);
    EXPECT_TRUE(area_black(read_frame(), 0, 0, 640, 480));
    // Table slot t stands at 495 - scrolled + 9 t. After 2 s (80 units) the first line
    // is at 415, centred.
    clear_black();
    layer_closing_scroll(62, 4, 3968, 226, 1774);
    Frame f = read_frame();
    EXPECT_EQ(first_lit_row(f, 0), 415);
    const int length = 22;   // "You have been watching"
    EXPECT_TRUE(text_shows(f, 320 - ((length * 9) >> 1), 415, 1, "You have been watching", scroll_white));
    // Scrolled 522 units, slot 6 stands at y 27, "glimmerhaven" centred at x 320 - 54.
    clear_black();
    layer_closing_scroll(62, 8, 3968, 2000, 11050);
    f = read_frame();
    EXPECT_TRUE(text_shows(f, 266, 27, 1, "glimmerhaven", scroll_white));
    EXPECT_TRUE(text_shows(f, 320 - ((17 * 9) >> 1), 54, 1, "in the year 2003!", scroll_white));
    // Past the last slot the window jumps far back: a long blank pause.
    clear_black();
    layer_closing_scroll(62, 8, 3968, 13050, 30000);
    EXPECT_TRUE(area_black(read_frame(), 0, 0, 640, 480));
}

int luma(Rgba c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

// Every glyph pixel (lit in mask) against every other pixel within one pixel of it:
// the smallest luma difference found, and how many glyph pixels lie in [y0, y1).
struct Contrast { int least = 255; int glyph_pixels = 0; };
Contrast glyph_contrast(const Frame& mask, const Frame& f, int y0, int y1) {
    Contrast c;
    auto glyph = [&](int x, int y) { return mask.at(x, y).g > 128; };
    for (int y = std::max(y0, 1); y < std::min(y1, 479); ++y)
        for (int x = 1; x < 639; ++x) {
            if (!glyph(x, y)) continue;
            ++c.glyph_pixels;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (!glyph(x + dx, y + dy))
                        c.least = std::min(c.least, std::abs(luma(f.at(x, y)) - luma(f.at(x + dx, y + dy))));
        }
    return c;
}

// The lines stay readable over the brightest things behind them: a white field (the
// fireball's core) and the logo at full alpha. Glyph pixels are those the same scroll
// lights over black.
TEST(ClosingScroll, LinesReadOverWhiteAndOverTheLogo) {
    ASSERT_TRUE(text_ready());
    clear_black();
    layer_closing_scroll(62, 0, 3968, 0, 12000);   // 480 units up: lines from top to bottom
    const Frame mask = read_frame();

    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    layer_closing_scroll(62, 0, 3968, 12000, 0);
    const Contrast white = glyph_contrast(mask, read_frame(), 0, 480);
    EXPECT_GT(white.glyph_pixels, 5000);
    EXPECT_GE(white.least, 100);

    clear_black();
    layer_logo_flash(62, 0, 3968, 12000, 0);
    layer_closing_scroll(62, 0, 3968, 12000, 0);
    const Frame over_logo = read_frame();
    const Contrast logo = glyph_contrast(mask, over_logo, 208, 272);
    EXPECT_GT(logo.glyph_pixels, 1000);
    EXPECT_GE(logo.least, 100);
    // The logo is there: lit pixels in its band that are no glyph.
    int logo_lit = 0;
    for (int y = 208; y < 272; ++y)
        for (int x = 43; x < 619; ++x) logo_lit += mask.at(x, y).g == 0 && over_logo.at(x, y).g > 200;
    EXPECT_GT(logo_lit, 500);
    std::printf("least glyph contrast: %d over white, %d over the logo\n", white.least, logo.least);
}

TEST(LogoFlash, FlashesOnEveryEighthRowAndFades) {
    ASSERT_TRUE(text_ready());
    // A fully covered logo texel: its pixel shows the current alpha over black.
    const uint8_t* logo = raw_image(0);
    int tx = -1, ty = -1;
    for (int i = 0; i < 8192 && tx < 0; ++i)
        if (logo[i] == 255) tx = i % 256, ty = i / 256;
    ASSERT_GE(tx, 0);
    auto brightness = [&](int row, int frame_ms) {
        clear_black();
        layer_logo_flash(62, row, 3968, 0, frame_ms);
        const Frame f = read_frame();
        EXPECT_TRUE(area_black(f, 0, 0, 640, 208));
        EXPECT_TRUE(area_black(f, 0, 272, 640, 480));
        return int(f.at(43 + 2 * tx, 208 + 2 * ty).g);
    };
    EXPECT_NEAR(brightness(0, 0), 255, 1);
    EXPECT_NEAR(brightness(0, 100), 180, 2);   // the same row does not restart the flash
    EXPECT_NEAR(brightness(1, 100), 105, 2);
    EXPECT_NEAR(brightness(2, 200), 0, 1);     // faded out, clamped
    EXPECT_NEAR(brightness(8, 40), 225, 2);    // a new multiple of 8 restarts it
    EXPECT_NEAR(brightness(8, 40), 195, 2);

    // The whole word at twice its size: 2 x 2 screen pixels per texel, right part after the left.
    clear_black();
    layer_logo_flash(62, 16, 3968, 0, 0);
    const Frame f = read_frame();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 288; ++x) {
            const int alpha = x < 256 ? logo[y * 256 + x] : logo[8192 + y * 32 + (x - 256)];
            ASSERT_NEAR(f.at(43 + 2 * x + 1, 208 + 2 * y + 1).g, alpha, 2) << x << "," << y;
        }
}

}  // namespace
