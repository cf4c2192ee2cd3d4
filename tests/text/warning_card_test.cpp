// The photosensitivity card, read back: it names every kind of moment that flashes
// and the calmer show, clears what was on screen, and centres its large lines.
#include <GL/gl.h>

#include <string>

#include "tests/text/text_fixture.h"

namespace {

TEST(WarningCard, NamesEveryFlashingMomentAndTheCalmerShow) {
    std::string all;
    for (const char* const* line = flash_warning_lines(); *line; ++line) all += std::string(*line) + " ";
    for (const char* name : {"ring tunnel", "sliding launcher", "rocket silo", "spinning ornaments",
                             "streaming snowfields", "xmasdemo --gentle", "Escape"})
        EXPECT_NE(all.find(name), std::string::npos) << name;
}

TEST(WarningCard, ClearsTheScreenAndCentresTheTitleAndTheCommand) {
    ASSERT_TRUE(text_ready());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_flash_warning_card();
    const Frame f = read_frame();
    // Twice the font's size, centred: 24 and 17 characters of 18 pixels less the last gap.
    EXPECT_TRUE(text_shows(f, (640 - (24 * 18 - 2)) / 2, 140, 2, "PHOTOSENSITIVITY WARNING", terminal_green));
    EXPECT_TRUE(text_shows(f, (640 - (17 * 18 - 2)) / 2, 276, 2, "xmasdemo --gentle", terminal_green));
    EXPECT_TRUE(area_black(f, 0, 0, 640, 140));
    EXPECT_TRUE(area_black(f, 0, 340, 640, 480));
    EXPECT_TRUE(area_black(f, 0, 140, 20, 340));   // the longest line leaves 28 pixels a side
}

}  // namespace
