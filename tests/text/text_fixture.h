// Shared set-up for the text terminal tests: the headless context with the
// terminal and noise textures loaded, and checks of drawn text cells against
// the embedded font.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/gl_context.h"
#include "text/text.h"

// Opens the context and runs both loader steps once per process; false on failure.
[[nodiscard]] bool text_ready();
// Clears the back buffer to black.
void clear_black();

struct Frame {
    std::vector<uint8_t> rgba;   // 640 x 480, top row first
    [[nodiscard]] Rgba at(int x, int y) const;
};
[[nodiscard]] Frame read_frame();

// Every pixel of the cell at (x, y), 8 * scale square, shows the glyph of c in
// colour over black (a character without a glyph: every pixel black).
[[nodiscard]] testing::AssertionResult cell_shows(const Frame& f, int x, int y, int scale, char c,
                                                  TextColour colour);
// Every pixel of the cell is the colour itself (the cursor block).
[[nodiscard]] testing::AssertionResult cell_solid(const Frame& f, int x, int y, int scale, TextColour colour);
// Each character of text in its cell, advancing 9 * scale.
[[nodiscard]] testing::AssertionResult text_shows(const Frame& f, int x, int y, int scale, const char* text,
                                                  TextColour colour);
// No pixel of the rectangle [x0, x1) x [y0, y1) differs from black.
[[nodiscard]] testing::AssertionResult area_black(const Frame& f, int x0, int y0, int x1, int y1);
