// Subdivision height maps on the program's random sequence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/random.h"
#include "procgen/procgen.h"

namespace {

TEST(SubdivideValue, DisplacesTheMidpointAndClamps) {
    // After random_seed(1) the first value of the sequence is 16838.
    const struct { int a, b, roughness, span, expected; } cases[] = {
        {100, 50, 2048, 256, 86},    // r 512, q 63: 75 + 267 - 256
        {0, 0, 2048, 2, 0},          // r 4, q 8191: 0 + 2 - 2
        {250, 250, 4096, 256, 255},  // r 1024, q 31: 250 + 543 - 512, clamped
        {10, 20, 0, 256, 15},        // no displacement
        {100, 100, 1 << 20, 256, 0}, // r far beyond the random range: q 1, clamped
    };
    for (const auto& c : cases) {
        random_seed(1);
        EXPECT_EQ(subdivide_value(c.a, c.b, c.roughness, c.span), c.expected) << c.roughness << "/" << c.span;
    }
    random_seed(1);
    (void)subdivide_value(1, 2, 0, 256);
    EXPECT_EQ(random_next(), 16838) << "no draw without displacement";
}

std::unique_ptr<HeightMap> map_of(uint32_t seed, int roughness) {
    auto map = std::make_unique<HeightMap>();
    make_height_map(*map, seed, roughness);
    return map;
}

TEST(HeightMap, SameSeedSameBytes) {
    const auto a = map_of(0x1337BEEF, 2048), b = map_of(0x1337BEEF, 2048), c = map_of(0xBEEF, 2048);
    EXPECT_EQ(std::memcmp(a->cell, b->cell, sizeof a->cell), 0);
    EXPECT_NE(std::memcmp(a->cell, c->cell, sizeof a->cell), 0);
}

TEST(HeightMap, RoughnessZeroIsFlatAtTheCornerValue) {
    random_seed(0xBEEF);
    const int corner = random_next() & 255;
    const auto map = map_of(0xBEEF, 0);
    for (uint8_t v : map->cell) ASSERT_EQ(v, corner);
}

TEST(HeightMap, ExtremeRoughnessStaysInRange) {
    const auto map = map_of(0xDEADBEEF, 1 << 24);
    int zeros = 0, full = 0;
    for (uint8_t v : map->cell) {
        zeros += v == 0;
        full += v == 255;
    }
    EXPECT_GT(zeros, 0);
    EXPECT_GT(full, 0);
}

// Mean absolute step between (x, y) and its neighbour (x + dx, y + dy), over all cells
// whose neighbour lies across the seam (seam) or inside the map (!seam).
double mean_step(const HeightMap& map, int dx, int dy, bool seam) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int nx = x + dx, ny = y + dy;
            if ((nx == 256 || ny == 256) != seam) continue;
            sum += std::abs(int(map.cell[y * 256 + x]) - int(map.cell[(ny & 255) * 256 + (nx & 255)]));
            ++count;
        }
    }
    return sum / count;
}

TEST(HeightMap, EdgesJoinSeamlessly) {
    for (int roughness : {2048, 4096}) {
        const auto map = map_of(0x1337BEEF, roughness);
        const double inside_x = mean_step(*map, 1, 0, false), inside_y = mean_step(*map, 0, 1, false);
        EXPECT_GT(inside_x, 0.5);
        EXPECT_LT(mean_step(*map, 1, 0, true), 2 * inside_x) << roughness;
        EXPECT_LT(mean_step(*map, 0, 1, true), 2 * inside_y) << roughness;
    }
}

// A valley along column 2 (so that it wraps past column 0): heights under each column's
// knee stay, heights above it saturate below knee + give, in order, and no value is drawn.
TEST(HeightMap, ValleyPressesHillsSoftlyAndDrawsNothing) {
    auto map = std::make_unique<HeightMap>();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) map->cell[y * 256 + x] = uint8_t(y);  // row y: height y everywhere
    const Valley valley{2, 1, 60, 10, 20};
    random_seed(7);
    const int first = random_next();
    random_seed(7);
    shape_valley(*map, valley);
    EXPECT_EQ(random_next(), first) << "no draw";
    const struct { int column, knee; } columns[] = {
        {2, 60}, {1, 60}, {3, 60}, {4, 70}, {0, 70}, {254, 90}, {255, 80}, {10, 130},
    };
    for (const auto& c : columns) {
        int last = -1;
        for (int h = 0; h < 256; ++h) {
            const int got = map->cell[h * 256 + c.column];
            const int over = h - c.knee;
            EXPECT_EQ(got, over > 0 ? c.knee + over * 20 / (over + 20) : h) << c.column << " " << h;
            EXPECT_GE(got, last) << c.column << " " << h;
            last = got;
        }
        EXPECT_LT(last, c.knee + 20) << c.column;
    }
    // Knees at 255 and beyond: the map as it was.
    for (int h = 0; h < 256; ++h) EXPECT_EQ(map->cell[h * 256 + 128], h);
}

}  // namespace
