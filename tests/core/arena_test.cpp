#include <gtest/gtest.h>

#include <cstdint>

#include "core/arena.h"

TEST(Arena, RoundsToEightBytesAndHandsOutZeroedAlignedMemory) {
    ASSERT_EQ(arena_start(), 1);
    struct Case { int size; int consumed; };
    for (const Case c : {Case{0, 0}, Case{1, 8}, Case{4, 8}, Case{8, 8}, Case{9, 16}, Case{20, 24}}) {
        const int before = arena_remaining();
        auto* p = static_cast<uint8_t*>(arena_alloc(c.size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << c.size;
        EXPECT_EQ(before - arena_remaining(), c.consumed) << c.size;
        for (int i = 0; i < c.size; ++i) EXPECT_EQ(p[i], 0);
    }
    // A zero-byte allocation returns the next pointer and the following one gets the same.
    void* a = arena_alloc(0);
    void* b = arena_alloc(1);
    EXPECT_EQ(a, b);
    arena_release();
}

TEST(Arena, ExactFitSucceedsThenNothingFits) {
    ASSERT_EQ(arena_start(), 1);
    EXPECT_EQ(arena_remaining(), arena_capacity);
    EXPECT_EQ(arena_alloc(arena_capacity + 1), nullptr);   // too big: nothing changes
    EXPECT_EQ(arena_remaining(), arena_capacity);
    ASSERT_NE(arena_alloc(arena_capacity - 16), nullptr);
    EXPECT_EQ(arena_alloc(17), nullptr);                     // rounds to 24 > 16
    EXPECT_NE(arena_alloc(16), nullptr);                     // exactly the rest
    EXPECT_EQ(arena_remaining(), 0);
    EXPECT_EQ(arena_alloc(1), nullptr);
    EXPECT_EQ(arena_alloc(-8), nullptr);
    EXPECT_EQ(arena_release(), 1);
    EXPECT_EQ(arena_alloc(8), nullptr);                      // released: nothing to hand out
}
