/*
 * Checks that random_next gives a known sequence, covers 0 to 32767 and repeats after reseeding.
 */
#include <gtest/gtest.h>

#include "core/random.h"

TEST(Random, FollowsTheStandardExampleGenerator) {
    // The C standard's example generator from seed 1.
    random_seed(1);
    const int expected[] = {16838, 5758, 10113, 17515, 31051};
    for (int e : expected) EXPECT_EQ(random_next(), e);
}

TEST(Random, SameSeedSameSequenceAndFullRange) {
    random_seed(0xDEADBEEF);
    std::vector<int> first;
    // Both start outside the expected range, so the first draw replaces them.
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < 100000; ++i) {
        const int v = random_next();
        if (i < 16) first.push_back(v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
    // Reseeding must discard the state left by 100000 draws.
    random_seed(0xDEADBEEF);
    for (int v : first) EXPECT_EQ(random_next(), v);
}
