/*
 * Brings up the headless context, the arena and the text textures once per process, and compares
 * pixels read back from the frame with the embedded font. A test calls text_ready first, then
 * clears, draws, takes one Frame and hands it to the checks. cell_shows, cell_solid and text_shows
 * all end in cell_matches, which expects the colour blended over black, so the background must be
 * black before the text is drawn. A failed check reports the first pixel that differs.
 */
#include "tests/text/text_fixture.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "assets/assets.h"
#include "core/arena.h"
#include "core/random.h"

bool text_ready() {
    static int state = 0;   // 0 not tried, 1 ready, -1 failed
    if (state == 0) {
        // Set to failed before the attempt, so that a step that fails is not run again by every
        // later test.
        state = -1;
        set_fixed_calendar_seed(7);   // the name copied into the third page
        // The order matters: init_terminal_textures takes its third-page buffers from the arena
        // and its name from the calendar seed set above. The && stops at the first step that
        // fails.
        if (gl_test_context() && arena_start() && init_terminal_textures() && init_noise_textures())
            state = 1;
    }
    return state == 1;
}

void clear_black() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Rgba Frame::at(int x, int y) const {
    // There is no bounds check: x must be in 0..639 and y in 0..479. Pixel (1, 2) starts at byte
    // (2 * 640 + 1) * 4 = 5124.
    const uint8_t* p = rgba.data() + (size_t(y) * 640 + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Frame read_frame() { return {gl_read_rgba()}; }

namespace {

const uint8_t* glyph_bits(char c) {
    // Code 0 is excluded because strchr would find the alphabet's terminator. The space is found
    // at index 75, past the last glyph, and so gives null too.
    if (static_cast<unsigned char>(c) >= 128 || c == 0) return nullptr;
    const char* found = std::strchr(font_alphabet(), c);
    if (!found || found - font_alphabet() >= 75) return nullptr;
    return font_glyphs().data() + (found - font_alphabet()) * 64;
}

// Two levels of slack absorb the truncating divisions in cell_matches and the rounding done by
// GL's blending.
bool near(int got, int want) { return std::abs(got - want) <= 2; }

testing::AssertionResult cell_matches(const Frame& f, int x, int y, int scale, const uint8_t* bits,
                                      TextColour colour, const char* what) {
    for (int py = 0; py < 8 * scale; ++py)
        for (int px = 0; px < 8 * scale; ++px) {
            // Each font texel covers scale x scale pixels: at scale 2, px 5 reads column 2. Null
            // bits expect a black cell.
            const int alpha = bits ? bits[(py / scale) * 8 + px / scale] : 0;
            const Rgba got = f.at(x + px, y + py);
            // Texture alpha times colour alpha, then applied to each channel: alpha 250 with
            // colour.a 128 gives k = 125, and a channel of 200 is expected as 98.
            const int k = alpha * colour.a / 255;
            if (!near(got.r, colour.r * k / 255) || !near(got.g, colour.g * k / 255) ||
                !near(got.b, colour.b * k / 255))
                return testing::AssertionFailure()
                       << what << ": pixel (" << x + px << ", " << y + py << ") is " << int(got.r) << ","
                       << int(got.g) << "," << int(got.b) << ", want alpha " << alpha;
        }
    return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult cell_shows(const Frame& f, int x, int y, int scale, char c, TextColour colour) {
    const char what[] = {'\'', c, '\'', 0};
    return cell_matches(f, x, y, scale, glyph_bits(c), colour, what);
}

testing::AssertionResult cell_solid(const Frame& f, int x, int y, int scale, TextColour colour) {
    static const uint8_t full[64] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    return cell_matches(f, x, y, scale, full, colour, "cursor");
}

testing::AssertionResult text_shows(const Frame& f, int x, int y, int scale, const char* text,
                                    TextColour colour) {
    for (int i = 0; text[i]; ++i) {
        // The same advance as draw_text, 8 texels of glyph and 1 of gap: at scale 2, character 3
        // starts 54 pixels to the right of x.
        testing::AssertionResult r = cell_shows(f, x + i * 9 * scale, y, scale, text[i], colour);
        if (!r) return r << " (character " << i << " of \"" << text << "\")";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult area_black(const Frame& f, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgba p = f.at(x, y);
            // Alpha is not looked at. An empty rectangle passes.
            if (p.r || p.g || p.b)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is lit";
        }
    return testing::AssertionSuccess();
}
