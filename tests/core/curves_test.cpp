/*
 * Exercises the spline arithmetic, the playback of recorded motion paths and the recorded data
 * itself. The playback tests need an order: the arena is started, the curves are loaded into it,
 * the first sampling call fixes a curve's start time and later calls measure from there. Each such
 * test releases the arena so the next can start it again.
 */
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "core/arena.h"
#include "core/curves.h"

namespace {
// Points are stored as interleaved x, y pairs, so point 3 is read from elements 6 and 7.
CurvePoint embedded_point(int id, int index) {
    const int16_t* p = embedded_curves().curves[id];
    return {float(p[2 * index]), float(p[2 * index + 1])};
}
}  // namespace

TEST(Curves, CubicRunsFromBToCAndJoinsSegments) {
    // Only the middle two arguments are passed through; the outer two shape the curve between
    // them.
    EXPECT_FLOAT_EQ(cubic_segment(3, 5, 11, 2, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(cubic_segment(3, 5, 11, 2, 1.0f), 11.0f);
    // h = (3 - 2) - (0 - 1) = 2: 1 + 2(0.25) + (0 - 1 - 2)(0.0625) + 2(0.015625).
    EXPECT_FLOAT_EQ(cubic_segment(0, 1, 2, 3, 0.25f), 1.34375f);
    // Continuity: segment (a,b,c,d) at 1 equals segment (b,c,d,e) at 0.
    EXPECT_FLOAT_EQ(cubic_segment(1, 4, 9, 16, 1.0f), cubic_segment(4, 9, 16, 25, 0.0f));
}

TEST(Curves, SamplingStartsAtTheSecondPointAndNeverRestarts) {
    ASSERT_EQ(arena_start(), 1);
    ASSERT_EQ(load_motion_curves(), 1);
    const int id[] = {6};
    // Loading alone must not start a curve, so its value is still zero here.
    EXPECT_EQ(motion_curve_value(6)->x, 0.0f);  // idle until listed
    sample_motion_curves(1000, 1, id);
    EXPECT_EQ(motion_curve_value(6)->x, embedded_point(6, 1).x);
    EXPECT_EQ(motion_curve_value(6)->y, embedded_point(6, 1).y);
    // 250 ms later: index 2, fraction 0.5.
    sample_motion_curves(1250, 1, id);
    // At fraction 0.5 of index 2 the spline window is points 2 to 5, running from point 3 to point
    // 4.
    CurvePoint p[4];
    for (int k = 0; k < 4; ++k) p[k] = embedded_point(6, 2 + k);
    EXPECT_FLOAT_EQ(motion_curve_value(6)->x, cubic_segment(p[0].x, p[1].x, p[2].x, p[3].x, 0.5f));
    EXPECT_FLOAT_EQ(motion_curve_value(6)->y, cubic_segment(p[0].y, p[1].y, p[2].y, p[3].y, 0.5f));
    // Far past the table the curve holds its last window's end instead of reading beyond it.
    sample_motion_curves(1000 + 60000, 1, id);
    // The last full window is points 496 to 499, and it ends on its third point, 498.
    EXPECT_EQ(motion_curve_value(6)->x, embedded_point(6, 498).x);
    arena_release();
}

TEST(Curves, EmbeddedCurvesAreRecordedPathsOnScreen) {
    const CurveTable table = embedded_curves();
    ASSERT_EQ(table.count, 17u);
    for (int id = 0; id < 17; ++id) {
        // The first (0, 0) pair ends the recording; the loop below then requires the rest to be
        // zero as well.
        int recorded = 0;
        while (recorded < 500 && (table.curves[id][2 * recorded] || table.curves[id][2 * recorded + 1])) ++recorded;
        EXPECT_GE(recorded, 52) << id;
        EXPECT_LE(recorded, 296) << id;
        for (int k = 0; k < 500; ++k) {
            const int x = table.curves[id][2 * k], y = table.curves[id][2 * k + 1];
            if (k < recorded) {
                EXPECT_TRUE(x >= 0 && x <= 639 && y >= 0 && y <= 382) << id << " point " << k;
            } else {
                EXPECT_TRUE(x == 0 && y == 0) << id << " point " << k;
            }
        }
    }
}

TEST(Curves, FailsWhenTheArenaIsFull) {
    // Only 4096 bytes stay free, too few for the curves, so loading must report 0.
    ASSERT_EQ(arena_start(), 1);
    ASSERT_NE(arena_alloc(arena_capacity - 4096), nullptr);
    EXPECT_EQ(load_motion_curves(), 0);
    arena_release();
}
