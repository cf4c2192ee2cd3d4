// The map rocket's heading over the four map scenes, played frame by frame as the
// timeline plays them: it points along the route from each scene's first frame and
// turns without jumps.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "core/arena.h"
#include "core/curves.h"
#include "gfx/gfx.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"

namespace {

constexpr float degrees_per_radian = 57.29578f;

// Angle between two directions, degrees, 0 .. 180.
float angle_between(CurvePoint a, CurvePoint b) {
    return std::abs(std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y)) * degrees_per_radian;
}

// Curve 6 sampled by the timeline at time_ms (its clock started at 0).
CurvePoint curve6_at(int time_ms) {
    const int ids[1] = {6};
    sample_motion_curves(time_ms, 1, ids);
    return *motion_curve_value(6);
}

struct MapScene {
    int order;
    int first_ms, last_ms;   // curve 6's clock at the scene's first and last frame
};
// The map scenes' first and last frames on curve 6's clock, which starts with the first
// of them, as the headless show plays them at 60 frames a second (16 ms a frame); the
// curve holds still between them.
constexpr MapScene map_scenes[4] = {{47, 0, 3280}, {49, 6576, 9840}, {51, 13152, 16432}, {54, 23024, 26304}};
constexpr int frame_ms = 16;

TEST(MapRoute, RocketPointsAlongTheRouteFromEachScenesFirstFrameAndTurnsSmoothly) {
    ASSERT_TRUE(gl_test_context());
    ASSERT_EQ(arena_start(), 1);
    ASSERT_EQ(load_motion_curves(), 1);
    ASSERT_EQ(init_screen_images(), 1);
    (void)curve6_at(0);   // the timeline starts curve 6's clock on the first map frame
    float steepest_turn = 0, worst_lead = 0;
    for (const MapScene& scene : map_scenes) {
        CurvePoint before = {0, 0};
        for (int t = scene.first_ms; t <= scene.last_ms; t += frame_ms) {
            const CurvePoint ahead = curve6_at(t + 200);
            const CurvePoint now = curve6_at(t);
            layer_map_route(scene.order, 0, scene.order * 64, t, t == 0 ? 0 : frame_ms);
            const CurvePoint heading = map_rocket_heading();
            EXPECT_NEAR(std::hypot(heading.x, heading.y), 1.0f, 1e-4f);
            const CurvePoint travel = {ahead.x - now.x, ahead.y - now.y};
            if (t == scene.first_ms) {
                ASSERT_GT(std::hypot(travel.x, travel.y), 0.1f) << scene.order;
                EXPECT_LE(angle_between(heading, travel), 5.0f) << "first frame of order " << scene.order;
                std::printf("order %d first frame: %.2f deg from the route's next 200 ms\n", scene.order,
                            angle_between(heading, travel));
            } else {
                steepest_turn = std::max(steepest_turn, angle_between(before, heading));
                // Within the scene's route: its last 200 ms look past it, to the stop.
                if (t + 200 <= scene.last_ms && std::hypot(travel.x, travel.y) >= 2.0f)
                    worst_lead = std::max(worst_lead, angle_between(heading, travel));
            }
            before = heading;
        }
    }
    std::printf("steepest turn %.2f deg a frame, worst angle to the route ahead %.2f deg\n", steepest_turn, worst_lead);
    EXPECT_LE(steepest_turn, 8.0f);   // no spin: at most 8 degrees in a 16 ms frame
    EXPECT_LE(worst_lead, 30.0f);     // never off the route it flies
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    arena_release();
}

}  // namespace
