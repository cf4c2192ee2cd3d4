// The pure steps of the picture scenes (snow phase, route recording, Santa's sprite,
// the frog's eyebrows) and the backdrops read back from a real GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/arena.h"
#include "core/curves.h"
#include "gfx/gfx.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"

namespace {

constexpr float two_pi = 6.2831855f;

struct PhaseCase {
    float phase, seconds;
    float low, high;  // the result lies in [low, high]
};

class SnowPhase : public testing::TestWithParam<PhaseCase> {};

TEST_P(SnowPhase, StaysWithinOneTurn) {
    const PhaseCase c = GetParam();
    const float got = advance_snow_phase(c.phase, c.seconds);
    EXPECT_GE(got, c.low);
    EXPECT_LE(got, c.high);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnowPhase,
    testing::Values(PhaseCase{two_pi, 0, two_pi, two_pi},                // exactly 2 pi is not reduced
                    PhaseCase{two_pi, 0.001f, 0.0009f, 0.0011f},         // a little more wraps to a little above 0
                    PhaseCase{1.5f, 0, 1.5f, 1.5f},                      // a 0 ms frame leaves the snow
                    PhaseCase{6.0f, 0.5f, 0.2168f, 0.2169f},             // one turn off
                    PhaseCase{0, 13.0f, 0.4336f, 0.4337f},               // two turns off, one call
                    PhaseCase{0, 3600.0f * 4, 0.0001f, two_pi},          // an hour's frame at four radians a second
                    PhaseCase{0, 8.6e6f, 0.0001f, two_pi}));             // the longest int frame at four radians a second

TEST(SnowPhase, LongFrameKeepsTheTurnsFraction) {
    // 1000.5 turns come back to half a turn, to float precision of the sum.
    const float got = advance_snow_phase(0, two_pi * 1000.5f);
    EXPECT_NEAR(got, two_pi * 0.5f, 2e-3f);
}

TEST(RouteRecorder, NoDashInTheFirstHundredMillisecondsAndTheStartFollowsTheRocket) {
    auto r = std::make_unique<RouteRecorder>();
    record_route(*r, 60, {400, 100});
    record_route(*r, 40, {410, 102});
    EXPECT_EQ(r->point_count, 0);
    EXPECT_EQ(r->dash_start.x, 410);
    EXPECT_EQ(r->dash_start.y, 102);
    record_route(*r, 50, {413, 106});      // past 100 ms the start stays behind
    EXPECT_EQ(r->dash_start.x, 410);
}

TEST(RouteRecorder, LongFrameRecordsTwoDashesEndingTogetherAndKeepsTheRest) {
    auto r = std::make_unique<RouteRecorder>();
    record_route(*r, 100, {300, 200});
    record_route(*r, 350, {330, 160});  // 450 ms in all
    ASSERT_EQ(r->point_count, 4);
    EXPECT_EQ(r->elapsed_ms, 50);
    for (int k : {0, 2}) {
        EXPECT_EQ(r->points[k].x, 300);
        EXPECT_EQ(r->points[k].y, 200);
        EXPECT_EQ(r->points[k + 1].x, 330);
        EXPECT_EQ(r->points[k + 1].y, 160);
    }
}

struct SteerCase {
    CurvePoint heading, now, ahead;
    int frame_ms;
    bool first_frame;
    CurvePoint want;
};

class SteerHeading : public testing::TestWithParam<SteerCase> {};

TEST_P(SteerHeading, TurnsTowardTheRouteAhead) {
    const SteerCase c = GetParam();
    auto r = std::make_unique<RouteRecorder>();
    r->heading = c.heading;
    steer_route_heading(*r, c.now, c.ahead, c.frame_ms, c.first_frame);
    EXPECT_NEAR(r->heading.x, c.want.x, 1e-4f);
    EXPECT_NEAR(r->heading.y, c.want.y, 1e-4f);
}

// The share of the angle turned in one frame of f ms: 1 - exp(-f / route_turn_ms).
float turned(float angle, int f) { return angle * (1.0f - std::exp(-float(f) / route_turn_ms)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SteerHeading,
    testing::Values(
        // A scene's first frame takes the route's direction at once, even straight behind.
        SteerCase{{-1, 0}, {300, 200}, {303, 204}, 16, true, {0.6f, 0.8f}},
        // A rocket standing still (or all but) keeps its heading.
        SteerCase{{0, 1}, {300, 200}, {300.3f, 200}, 16, true, {0, 1}},
        SteerCase{{0, 1}, {300, 200}, {300, 200}, 16, false, {0, 1}},
        // Later frames turn part of the way, the short way round (y down: east to south
        // is +90 degrees, east to north -90).
        SteerCase{{1, 0}, {0, 0}, {0, 5}, 16, false, {std::cos(turned(1.5707964f, 16)), std::sin(turned(1.5707964f, 16))}},
        SteerCase{{1, 0}, {0, 0}, {0, -5}, 60, false, {std::cos(turned(1.5707964f, 60)), -std::sin(turned(1.5707964f, 60))}},
        // A frame of 0 ms does not turn; a very long one arrives.
        SteerCase{{1, 0}, {0, 0}, {0, 5}, 0, false, {1, 0}},
        SteerCase{{1, 0}, {0, 0}, {0, 5}, 5000, false, {0, 1}}));

TEST(RouteRecorder, StopsGrowingAtFiveHundredTwelveDashes) {
    // A guard after the recorder catches any write past its points.
    struct Guarded {
        RouteRecorder route;
        float guard[64];
    };
    auto g = std::make_unique<Guarded>();
    for (float& v : g->guard) v = -7;
    record_route(g->route, 100, {0, 1});  // from here on one dash per 200 ms frame, ending at x = k
    for (int k = 0; k < 600; ++k) record_route(g->route, 200, {float(k), 1});
    EXPECT_EQ(g->route.point_count, route_max_points);
    EXPECT_EQ(g->route.points[route_max_points - 1].x, 511);  // the 512th dash is the last one kept
    record_route(g->route, 200 * 100000, {5, 5});               // a huge frame drains and records nothing
    EXPECT_EQ(g->route.point_count, route_max_points);
    EXPECT_LE(g->route.elapsed_ms, 200);
    for (float v : g->guard) EXPECT_EQ(v, -7);
}

struct SpriteStep {
    int order, row, frame_ms;
};
struct SpriteCase {
    const char* name;
    std::vector<SpriteStep> steps;
    int frame;      // sprite frame after the steps
    float travel;   // rocket travel after the steps
};

class WindowSpriteSteps : public testing::TestWithParam<SpriteCase> {};

TEST_P(WindowSpriteSteps, TogglesOncePerRowChangeAndFloorsTheTravel) {
    const SpriteCase& c = GetParam();
    WindowSprite s;
    for (const SpriteStep& step : c.steps) step_window_sprite(s, step.order, step.row, step.frame_ms);
    EXPECT_EQ(s.frame, c.frame) << c.name;
    EXPECT_FLOAT_EQ(s.travel, c.travel) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSpriteSteps,
    testing::Values(
        SpriteCase{"before order 58 nothing moves", {{57, 0, 16}, {57, 8, 16}, {57, 16, 16}}, 0, 20},
        SpriteCase{"a repeated row toggles once", {{58, 0, 0}, {58, 0, 0}, {58, 0, 0}}, 1, 20},
        SpriteCase{"rows 0 and 8 toggle twice", {{58, 0, 0}, {58, 1, 0}, {58, 8, 0}, {58, 8, 0}}, 0, 20},
        SpriteCase{"a skipped row 8 gives no toggle", {{58, 7, 0}, {58, 9, 0}}, 0, 20},
        SpriteCase{"row 0 of the next order toggles", {{58, 63, 0}, {59, 0, 0}}, 1, 20},
        SpriteCase{"125 ms slide half way", {{58, 1, 125}}, 0, 10},
        SpriteCase{"a long frame floors the travel at 0", {{58, 1, 5000}}, 0, 0},
        SpriteCase{"a 0 ms frame leaves the travel", {{58, 3, 0}}, 0, 20}),
    [](const testing::TestParamInfo<SpriteCase>& info) { return "case" + std::to_string(info.index); });

TEST(FrogEyebrows, MeetTheHeadAtTheRestingCurvePoint) {
    CurvePoint p[8];
    frog_eyebrow_segments({320, 240}, {320, 240}, p);
    const CurvePoint want[8] = {{149, 316}, {155, 308}, {155, 308}, {161, 312},
                                {179, 316}, {173, 308}, {173, 308}, {167, 312}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(p[k].x, want[k].x) << k;
        EXPECT_EQ(p[k].y, want[k].y) << k;
    }
    frog_eyebrow_segments({321, 234}, {318, 244}, p);  // each stroke moves with its own curve
    EXPECT_EQ(p[0].x, 150);
    EXPECT_EQ(p[0].y, 310);
    EXPECT_EQ(p[4].x, 177);
    EXPECT_EQ(p[4].y, 320);
}

bool near(Rgba got, int r, int g, int b) {
    return std::abs(got.r - r) <= 2 && std::abs(got.g - g) <= 2 && std::abs(got.b - b) <= 2;
}

TEST(Backdrops, SkyCoversTheScreenAndWarmStopsAtRowFourHundred) {
    ASSERT_TRUE(gl_test_context());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    layer_backdrop_sky(38, 0, 2432, 0, 0);
    EXPECT_TRUE(near(gl_pixel(0, 0), 103, 133, 179));
    EXPECT_TRUE(near(gl_pixel(639, 479), 179, 207, 229));
    EXPECT_TRUE(near(gl_pixel(320, 240), 141, 170, 204));  // half way down, half way between
    glClear(GL_COLOR_BUFFER_BIT);
    layer_backdrop_warm(59, 0, 3776, 0, 0);
    EXPECT_TRUE(near(gl_pixel(5, 0), 160, 128, 96));
    EXPECT_TRUE(near(gl_pixel(600, 399), 255, 255, 192));
    EXPECT_TRUE(near(gl_pixel(320, 400), 0, 255, 0));  // rows 400..479 untouched
    EXPECT_TRUE(near(gl_pixel(0, 479), 0, 255, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

namespace {

struct BoxCase {
    int low, high;
    PixelBox want;
};

class AlphaBox : public testing::TestWithParam<BoxCase> {};

TEST_P(AlphaBox, BoundsThePixelsInTheAlphaRange) {
    // 4 x 3 picture, alphas row by row: 0 0 0 0 / 0 255 128 0 / 0 0 0 255.
    const uint8_t alphas[12] = {0, 0, 0, 0, 0, 255, 128, 0, 0, 0, 0, 255};
    uint8_t rgba[48] = {};
    for (int k = 0; k < 12; ++k) rgba[k * 4 + 3] = alphas[k];
    const BoxCase c = GetParam();
    const PixelBox got = alpha_box(rgba, 4, 3, c.low, c.high);
    EXPECT_EQ(got.x0, c.want.x0);
    EXPECT_EQ(got.y0, c.want.y0);
    EXPECT_EQ(got.x1, c.want.x1);
    EXPECT_EQ(got.y1, c.want.y1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlphaBox,
                         testing::Values(BoxCase{1, 255, {1, 1, 4, 3}},    // anything visible
                                         BoxCase{255, 255, {1, 1, 4, 3}},  // opaque only
                                         BoxCase{100, 200, {2, 1, 3, 2}},  // the half-transparent pixel
                                         BoxCase{0, 254, {0, 0, 4, 3}}));  // see-through

// The same frame drawn with and without the clipping boxes: every pixel equal.
void expect_clipping_changes_nothing(int (*layer)(int, int, int, int, int), int order) {
    set_picture_clipping(false);
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    layer(order, 0, order * 64, 1000, 0);
    const std::vector<uint8_t> whole = gl_read_rgba();
    set_picture_clipping(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    layer(order, 0, order * 64, 1000, 0);
    const std::vector<uint8_t> clipped = gl_read_rgba();
    int differ = 0;
    for (size_t k = 0; k < whole.size(); ++k) differ += whole[k] != clipped[k];
    EXPECT_EQ(differ, 0);
    int untouched = 0;  // the layer drew over the clear colour nearly everywhere
    for (size_t k = 0; k < clipped.size(); k += 4) untouched += clipped[k] == 51 && clipped[k + 1] == 77;
    EXPECT_LT(untouched, 640 * 480 / 100);
}

TEST(PictureClipping, ButtonPressWindowSceneAndSnowfallDrawTheSamePixels) {
    ASSERT_TRUE(gl_test_context());
    ASSERT_EQ(arena_start(), 1);
    ASSERT_EQ(load_motion_curves(), 1);
    ASSERT_EQ(init_screen_images(), 1);
    ASSERT_EQ(init_window_scene_textures(), 1);
    const int press[2] = {2, 9}, walk[1] = {14};
    for (int t : {0, 1000, 1800, 3300}) {  // the hand coming, touching, pressing, easing off
        sample_motion_curves(t, 2, press);
        expect_clipping_changes_nothing(layer_button_press, 34);
    }
    for (int t : {0, 5000}) {
        sample_motion_curves(t, 1, walk);
        expect_clipping_changes_nothing(draw_window_scene, 42);
    }
    layer_snowfall(38, 0, 2432, 0, 1234);                 // moves the three sheets off their start
    expect_clipping_changes_nothing(layer_snowfall, 38);  // frame_ms 0: the snow stays put
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    arena_release();
}

}  // namespace
