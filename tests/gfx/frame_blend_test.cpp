// The afterimage in the headless context: the mix follows the time constant, keeps
// every pixel in place, carries over from call to call and reaches a still picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "tests/gl_context.h"

namespace {

constexpr float tau_ms = 100.0f;
const int half_life_ms = int(std::lround(tau_ms * std::log(2.0f)));   // the new picture weighs 1/2
const float kept_at_half_life = std::exp(-float(half_life_ms) / tau_ms);

void fill(float x0, float y0, float x1, float y1, float r, float g, float b) {
    begin_screen_2d(640, 480);
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
    glPopAttrib();
}

// White top-left quarter and red bottom-right quarter on black.
void draw_quarters() {
    fill(0, 0, 640, 480, 0, 0, 0);
    fill(0, 0, 320, 240, 1, 1, 1);
    fill(320, 240, 640, 480, 1, 0, 0);
}

class FrameBlend : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl_test_context());
        release_frame_blend();
    }
    void TearDown() override { release_frame_blend(); }
};

TEST_F(FrameBlend, MixesByTheTimeConstantAndKeepsEveryPixelInPlace) {
    draw_quarters();
    int time_ms = 1000;
    blend_with_last_frame(time_ms, 16, tau_ms);
    EXPECT_EQ(gl_pixel(0, 0).r, 255) << "the first call keeps the picture as it is";
    // Black now: what is left is the quarters at the kept weight, then that weight squared.
    for (const float weight : {kept_at_half_life, kept_at_half_life * kept_at_half_life}) {
        fill(0, 0, 640, 480, 0, 0, 0);
        time_ms += half_life_ms;
        blend_with_last_frame(time_ms, half_life_ms, tau_ms);
        const int lit = int(std::lround(255 * weight));
        const struct { int x, y, r, g; } probes[] = {   // blue follows green: white or not
            {0, 0, lit, lit},     {319, 239, lit, lit}, {320, 239, 0, 0}, {319, 240, 0, 0},
            {320, 240, lit, 0},   {639, 479, lit, 0},   {639, 0, 0, 0},   {0, 479, 0, 0},
        };
        for (const auto& p : probes) {
            const Rgba c = gl_pixel(p.x, p.y);
            EXPECT_LE(std::abs(c.r - p.r), 2) << p.x << "," << p.y << " weight " << weight;
            EXPECT_LE(std::abs(c.g - p.g), 2) << p.x << "," << p.y << " weight " << weight;
            EXPECT_LE(std::abs(c.b - p.g), 2) << p.x << "," << p.y << " weight " << weight;
        }
    }
}

TEST_F(FrameBlend, NoTimeMeansTheLastMixAndAGapForgetsIt) {
    draw_quarters();
    blend_with_last_frame(500, 16, tau_ms);
    fill(0, 0, 640, 480, 0, 0, 1);
    blend_with_last_frame(500, 0, tau_ms);   // the new picture weighs nothing
    EXPECT_EQ(gl_pixel(10, 10).g, 255);
    EXPECT_EQ(gl_pixel(630, 10).b, 0);
    EXPECT_EQ(gl_pixel(630, 470).r, 255);
    fill(0, 0, 640, 480, 0, 0, 1);
    blend_with_last_frame(540, 17, tau_ms);   // not the frame after 500: starts afresh
    EXPECT_EQ(gl_pixel(10, 10).b, 255);
    EXPECT_EQ(gl_pixel(10, 10).r, 0);
}

// The loading phase's warm-up leaves the picture as it is, and the next call, even one
// that would follow the call before the warm-up, only keeps the picture.
TEST_F(FrameBlend, WarmUpChangesNoPixelAndTheNextCallStartsAfresh) {
    draw_quarters();
    blend_with_last_frame(500, 16, tau_ms);
    warm_frame_blend();
    const struct { int x, y; Rgba c; } probes[] = {
        {10, 10, {255, 255, 255, 255}}, {630, 10, {0, 0, 0, 255}}, {630, 470, {255, 0, 0, 255}}};
    for (const auto& p : probes) {
        const Rgba c = gl_pixel(p.x, p.y);
        EXPECT_EQ(c.r, p.c.r) << p.x << "," << p.y;
        EXPECT_EQ(c.g, p.c.g) << p.x << "," << p.y;
        EXPECT_EQ(c.b, p.c.b) << p.x << "," << p.y;
    }
    fill(0, 0, 640, 480, 0, 0, 1);
    blend_with_last_frame(516, 16, tau_ms);   // the frame after 500, but after the warm-up
    EXPECT_EQ(gl_pixel(10, 10).b, 255);
    EXPECT_EQ(gl_pixel(10, 10).r, 0);
}


// A still picture with every level of every channel: a horizontal ramp in red, a
// vertical one in green, their mirror in blue.
void draw_ramps() {
    begin_screen_2d(640, 480);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    glColor3f(0, 0, 1); glVertex2f(0, 0);
    glColor3f(1, 0, 0); glVertex2f(640, 0);
    glColor3f(1, 1, 0); glVertex2f(640, 480);
    glColor3f(0, 1, 1); glVertex2f(0, 480);
    glEnd();
    glPopAttrib();
}

// Largest difference of any channel of any pixel between two read-backs.
int largest_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// After a jump to a still picture, the mix reaches it as e^(-t / tau) of the jump:
// within two levels after five time constants, one after six, and exactly after
// eight (255 e^-8 is a twelfth of a level), from either extreme and at the shortest
// and longest time constants of the show. Kept at 8 bits, the mix of the longest
// stalls 6 levels short and leaves the ramps' old picture in bands.
TEST_F(FrameBlend, ReachesAStillPictureWithinALevelAfterSixTimeConstants) {
    draw_ramps();
    const std::vector<uint8_t> still = gl_read_rgba();
    const struct { float tau; float before; } cases[] = {{50, 1}, {50, 0}, {200, 1}, {200, 0}};
    for (const auto& c : cases) {
        release_frame_blend();
        fill(0, 0, 640, 480, c.before, c.before, c.before);
        int time_ms = 0;
        blend_with_last_frame(time_ms, 16, c.tau);
        int frame = 0;
        for (const auto& [taus, allowed] : {std::pair{5, 2}, std::pair{6, 1}, std::pair{8, 0}}) {
            for (; frame * 16 < taus * c.tau; ++frame) {   // the first 16-ms frame at or past taus
                draw_ramps();
                time_ms += 16;
                blend_with_last_frame(time_ms, 16, c.tau);
            }
            EXPECT_LE(largest_difference(gl_read_rgba(), still), allowed)
                << "tau " << c.tau << " ms from " << c.before << " after " << taus << " time constants";
        }
    }
}

// Half-way through the fade the mix is the picture before and the ramps in proportion,
// a smooth ramp too: no step between neighbours larger than the ramps' own.
TEST_F(FrameBlend, AMixOfRampsIsARampWithoutSteps) {
    fill(0, 0, 640, 480, 1, 1, 1);
    int time_ms = 0;
    blend_with_last_frame(time_ms, 16, 200);
    for (int frame = 0; frame < 25; ++frame) {
        draw_ramps();
        time_ms += 16;
        blend_with_last_frame(time_ms, 16, 200);
    }
    const std::vector<uint8_t> mix = gl_read_rgba();
    const float kept = std::exp(-25 * 16 / 200.0f);
    int worst_step = 0, worst_error = 0;
    for (int x = 1; x < 640; ++x) {
        const int r = mix[size_t(240 * 640 + x) * 4], left = mix[size_t(240 * 640 + x - 1) * 4];
        worst_step = std::max(worst_step, std::abs(r - left));
        const float expected = 255 * (kept + (1 - kept) * (x + 0.5f) / 640);
        worst_error = std::max(worst_error, int(std::lround(std::abs(r - expected))));
    }
    EXPECT_LE(worst_step, 1);
    EXPECT_LE(worst_error, 1);
}

}  // namespace
