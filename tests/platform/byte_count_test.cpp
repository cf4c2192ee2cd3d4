// Widening the wave-out device's 32-bit byte count to a 64-bit position.
#include <gtest/gtest.h>

#include "platform/byte_count.h"

namespace {

constexpr uint64_t wrap = uint64_t(1) << 32;

struct WidenCase {
    uint64_t last;
    uint32_t count;
    uint64_t expected;
};

TEST(WidenByteCount, TableOfCases) {
    const WidenCase cases[] = {
        {0, 0, 0},
        {0, 1000000, 1000000},                                  // plain forward move
        {0xFFFFFF00u, 0x100u, wrap + 0x100u},                   // the count wrapped
        {3 * wrap + 0xFFFFFFFCu, 4, 4 * wrap + 4},              // a later wrap keeps the high part
        {wrap + 5000, 4000, wrap + 5000},                       // a stale reading never moves back
        {wrap + 0x10, 0xFFFFFFF0u, wrap + 0x10},                // a stale reading from before a wrap
        {0x10000000u, 0x10000000u + 0x7FFFFFFFu, 0x10000000u + 0x7FFFFFFFu},  // largest forward step
    };
    for (const WidenCase& c : cases)
        EXPECT_EQ(widen_byte_count(c.last, c.count), c.expected) << "last " << c.last << " count " << c.count;
}

TEST(WidenByteCount, FollowsADeviceAcrossSeveralWraps) {
    // A device that moves 1 GiB minus 4 bytes between polls: its 32-bit count
    // goes round every few polls while the widened position only grows by the step.
    const uint64_t step = (uint64_t(1) << 30) - 4;
    uint64_t truth = 0, widened = 0;
    for (int poll = 0; poll < 40; ++poll) {
        truth += step;
        widened = widen_byte_count(widened, uint32_t(truth));
        ASSERT_EQ(widened, truth) << "poll " << poll;
    }
    EXPECT_GT(widened, 8 * wrap);
}

}  // namespace
