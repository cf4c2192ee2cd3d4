// The terminal layers at the song positions that matter: typed lines, cursor,
// blink thresholds, scan bar and static.
#include <GL/gl.h>

#include <string>

#include "core/random.h"
#include "tests/text/text_fixture.h"

namespace {

// Starts a page's blink afresh; a 250 ms first frame then turns the cursor on.
void fresh_page(int number) {
    transmission_page(number)->blink_ms = 0;
    transmission_page(number)->cursor = 0;
}

const char* page_one_line(int i) { return transmission_page(1)->lines[i]; }

TEST(TypePage, PageOneAtOrder3Row0TypesTheThirdLine) {
    ASSERT_TRUE(text_ready());
    fresh_page(1);
    clear_black();
    layer_transmission_page_1(3, 0, 64, 0, 250);
    const Frame f = read_frame();
    EXPECT_TRUE(text_shows(f, 33, 98, 2, "To whom it may concern,", terminal_green));
    EXPECT_TRUE(text_shows(f, 33, 134, 2, "We are in the market for a new", terminal_green));
    EXPECT_TRUE(cell_shows(f, 33, 152, 2, 'p', terminal_green));
    EXPECT_TRUE(cell_solid(f, 51, 152, 2, terminal_green));
    EXPECT_TRUE(area_black(f, 69, 152, 640, 480));
}

TEST(TypePage, PageOneAtOrder3Row40StopsAtTheLineEnd) {
    ASSERT_TRUE(text_ready());
    fresh_page(1);
    clear_black();
    layer_transmission_page_1(3, 40, 64, 0, 250);
    const Frame f = read_frame();
    EXPECT_TRUE(text_shows(f, 33, 152, 2, "planet as ours has become", terminal_green));
    EXPECT_TRUE(cell_solid(f, 33 + 25 * 18, 152, 2, terminal_green));
    EXPECT_TRUE(area_black(f, 33 + 26 * 18, 152, 640, 168));
    EXPECT_TRUE(area_black(f, 0, 168, 640, 480));
}

TEST(TypePage, PageOneFromOrder12StandsCompleteWithoutCursor) {
    ASSERT_TRUE(text_ready());
    fresh_page(1);
    clear_black();
    layer_transmission_page_1(12, 0, 768, 0, 250);   // cursor flag on, but nothing is typed
    const Frame f = read_frame();
    const int y[] = {18, 54, 72, 90, 126, 144, 180, 198, 216, 252, 270};
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(text_shows(f, 33, y[i] + 80, 2, page_one_line(i), terminal_green)) << i;
        const int end = 33 + int(std::string(page_one_line(i)).size()) * 18;
        EXPECT_TRUE(area_black(f, end, y[i] + 80, 640, y[i] + 96)) << "cursor after line " << i;
    }
    EXPECT_EQ(std::string(page_one_line(10)), "and current position follow...");
}

// A position read a row before a page starts (the order before its first one)
// leaves the page blank: no line has begun, and no line before the first exists.
TEST(TypePage, EveryPageBeforeItsFirstOrderDrawsNothing) {
    ASSERT_TRUE(text_ready());
    int (*const layers[])(int, int, int, int, int) = {layer_transmission_page_1, layer_transmission_page_2,
                                                      layer_transmission_page_3, layer_transmission_page_4,
                                                      layer_transmission_page_5};
    for (int number = 1; number <= 5; ++number) {
        fresh_page(number);
        clear_black();
        const int before = transmission_page(number)->first_order - 1;
        layers[number - 1](before, 63, before * 64 + 63, 0, 250);
        EXPECT_TRUE(area_black(read_frame(), 0, 0, 640, 480)) << "page " << number;
    }
}

struct PageCase {
    const char* name;
    int page, order, row;
    int y, scale;
    const char* typed;    // the line being typed as it stands
};

const PageCase page_cases[] = {
    {"page2_second_line_complete", 2, 14, 47, 450, 1, "E-mail terminal, glimmerhaven laboratory, Earth."},
    {"page4_first_character", 4, 31, 0, 80, 1, "2"},
    {"page5_order74_row5", 5, 74, 5, 213, 2, "Any he"},
    {"page5_second_line", 5, 75, 63, 249, 2, "Thank you for your time."},
};

class TypePageCase : public testing::TestWithParam<PageCase> {};

TEST_P(TypePageCase, TypedLineWithCursor) {
    ASSERT_TRUE(text_ready());
    const PageCase& c = GetParam();
    fresh_page(c.page);
    clear_black();
    TransmissionPage* page = transmission_page(c.page);
    type_page(page, c.order, c.row, 250);
    const Frame f = read_frame();
    EXPECT_TRUE(text_shows(f, 33, c.y, c.scale, c.typed, terminal_green));
    const int end = 33 + int(std::string(c.typed).size()) * 9 * c.scale;
    EXPECT_TRUE(cell_solid(f, end, c.y, c.scale, terminal_green));
    EXPECT_TRUE(area_black(f, end + 9 * c.scale, c.y, 640, c.y + 8 * c.scale));
    // The lines above stand complete.
    for (int i = 0; i < c.order - page->first_order; ++i)
        EXPECT_TRUE(text_shows(f, 33, page->line_y[i] + page->y_offset, c.scale, page->lines[i], terminal_green));
}

INSTANTIATE_TEST_SUITE_P(Pages, TypePageCase, testing::ValuesIn(page_cases),
                         [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(TypePage, PageThreeTypesTheGeneratedName) {
    ASSERT_TRUE(text_ready());
    fresh_page(3);
    clear_black();
    layer_transmission_page_3(27, 28, 1728, 0, 250);   // line 9, 29 characters: complete
    const Frame f = read_frame();
    const char* line = page_three_lines()[9];
    EXPECT_TRUE(text_shows(f, 33, 314, 2, line, terminal_green));
    EXPECT_TRUE(cell_solid(f, 33 + 29 * 18, 314, 2, terminal_green));
    EXPECT_TRUE(text_shows(f, 33, 98, 2, "We were worried that the old fat", terminal_green));
}

// Pages toggle the cursor on reaching 250 ms and keep the remainder.
TEST(Blink, PageCursorTogglesAt250AndKeepsRemainder) {
    ASSERT_TRUE(text_ready());
    auto cursor_shown = [](int frame_ms) {
        clear_black();
        layer_transmission_page_4(31, 0, 1984, 0, frame_ms);   // "2" and the cursor cell after it
        return bool(cell_solid(read_frame(), 42, 80, 1, terminal_green));
    };
    fresh_page(4);
    EXPECT_FALSE(cursor_shown(249));
    EXPECT_TRUE(cursor_shown(1));      // 250 reached
    fresh_page(4);
    EXPECT_TRUE(cursor_shown(251));
    EXPECT_EQ(transmission_page(4)->blink_ms, 1);
    EXPECT_TRUE(cursor_shown(248));    // 249
    EXPECT_FALSE(cursor_shown(1));     // 250 again
    fresh_page(4);
    EXPECT_TRUE(cursor_shown(600));    // one toggle per frame at most
    EXPECT_EQ(transmission_page(4)->blink_ms, 350);
}

// The single lines need more than 250 ms; their flag starts clear.
TEST(Blink, TransmissionEndsTogglesPast250) {
    ASSERT_TRUE(text_ready());
    auto shown = [](int frame_ms) {
        clear_black();
        layer_transmission_ends(76, 0, 4864, 0, frame_ms);
        const Frame f = read_frame();
        const bool lit = !area_black(f, 0, 0, 640, 480);
        if (lit) {
            EXPECT_TRUE(text_shows(f, 167, 231, 2, "Transmission Ends", terminal_green));
        }
        return lit;
    };
    EXPECT_FALSE(shown(250));
    EXPECT_TRUE(shown(1));     // 251
    EXPECT_TRUE(shown(249));   // 250: not past
    EXPECT_FALSE(shown(1));    // 251
}

TEST(Blink, IncomingTransmissionLine) {
    ASSERT_TRUE(text_ready());
    clear_black();
    layer_incoming_transmission(0, 0, 0, 0, 100);
    EXPECT_TRUE(area_black(read_frame(), 0, 0, 640, 480));
    clear_black();
    layer_incoming_transmission(0, 4, 0, 100, 200);
    const Frame f = read_frame();
    EXPECT_TRUE(text_shows(f, 33, 231, 2, "Incoming hyperspace transmission", terminal_green));
    EXPECT_TRUE(area_black(f, 0, 0, 640, 231));
}

// Green of the backdrop with the scan bar's row alpha blended over it.
int backdrop_green(int alpha) { return 66 + (255 - 66) * alpha / 255; }

// Top row of the scan bar on screen (its brightest row is the fourth), or -1.
int find_scan_bar(const Frame& f) {
    for (int y = 0; y < 480; ++y)
        if (f.at(320, y).g > 150) return y - 3;
    return -1;
}

TEST(Backdrop, DarkGreenWithAClimbingScanBar) {
    ASSERT_TRUE(text_ready());
    for (int i = 0; i < 100; ++i) layer_terminal_backdrop(0, 0, 0, 0, 16);
    Frame f = read_frame();
    const int p = find_scan_bar(f);
    ASSERT_GE(p, 0);
    const int rows[8] = {0, 7, 31, 127, 63, 31, 15, 7};
    for (int y = 0; y < 8; ++y) {
        const Rgba px = f.at(100, p + y);
        EXPECT_EQ(px.r, 0);
        EXPECT_NEAR(px.g, backdrop_green(rows[y]), 2) << "bar row " << y;
    }
    EXPECT_NEAR(f.at(5, p - 1).g, 66, 1);
    EXPECT_NEAR(f.at(635, p + 8).g, 66, 1);

    layer_terminal_backdrop(0, 0, 0, 0, 16);
    EXPECT_EQ(find_scan_bar(read_frame()), p - 1);
    // Once fully above the top it restarts just below the bottom: 488, then up a row a frame.
    for (int i = 0; i < p - 1 + 8; ++i) layer_terminal_backdrop(0, 0, 0, 0, 16);
    EXPECT_EQ(find_scan_bar(read_frame()), -1);
    for (int i = 0; i < 12; ++i) layer_terminal_backdrop(0, 0, 0, 0, 16);
    f = read_frame();
    EXPECT_NEAR(f.at(320, 479).g, backdrop_green(127), 2);
    EXPECT_NEAR(f.at(320, 478).g, backdrop_green(31), 2);
}

TEST(NoiseOverlay, DrawsTwoNumbersAndDarkensByRandomAmounts) {
    ASSERT_TRUE(text_ready());
    auto overlay = [](uint32_t seed) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        random_seed(seed);
        layer_noise_overlay(0, 0, 0, 0, 16);
        return read_frame();
    };
    const Frame f = overlay(5);
    const int next = random_next();
    random_seed(5);
    (void)random_next();
    (void)random_next();
    EXPECT_EQ(next, random_next()) << "the overlay draws exactly two numbers";

    long sum = 0;
    int lowest = 255, highest = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const Rgba p = f.at(x, y);
            ASSERT_TRUE(p.r == p.g && p.g == p.b) << "static is grey";
            sum += p.g;
            lowest = std::min<int>(lowest, p.g);
            highest = std::max<int>(highest, p.g);
        }
    const double mean = double(sum) / (640.0 * 480.0);
    // Two layers of alpha 0..127/255 each: a pixel keeps between a quarter and all of its light.
    EXPECT_GE(lowest, 60);
    EXPECT_GE(highest, 200);
    EXPECT_GT(mean, 125.0);   // about 255 * 0.75 * 0.75
    EXPECT_LT(mean, 165.0);
    EXPECT_NE(overlay(6).rgba, f.rgba) << "another draw shifts the static";
}

// The loading phase's warm-ups draw with fixed values: the scan bar keeps its place,
// the blinks their timers and the shared sequence its next number.
TEST(WarmUp, MovesNoLayerStateAndDrawsNoRandomNumbers) {
    ASSERT_TRUE(text_ready());
    // Keep the bar well inside the screen, so a step in either direction shows.
    for (int i = 0; i < 5; ++i) layer_terminal_backdrop(0, 0, 0, 0, 16);
    int p = find_scan_bar(read_frame());
    while (p < 20 || p > 440) {
        layer_terminal_backdrop(0, 0, 0, 0, 16);
        p = find_scan_bar(read_frame());
    }
    TransmissionPage before[5];
    for (int n = 1; n <= 5; ++n) {
        transmission_page(n)->blink_ms = 40 * n;
        before[n - 1] = *transmission_page(n);
    }
    random_seed(9);
    const int first = random_next();
    random_seed(9);
    warm_terminal_pages();
    warm_closing_layers();
    EXPECT_EQ(random_next(), first);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(transmission_page(n)->blink_ms, before[n - 1].blink_ms) << "page " << n;
        EXPECT_EQ(transmission_page(n)->cursor, before[n - 1].cursor) << "page " << n;
    }
    layer_terminal_backdrop(0, 0, 0, 0, 16);
    EXPECT_EQ(find_scan_bar(read_frame()), p - 1);
}

}  // namespace
