// Reading the looping output ring from any play position.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ring_copy.h"

namespace {

struct RingCase {
    uint32_t ring_frames;
    uint64_t position;
    uint32_t frames;
};

TEST(CopyRingFrames, ReadsFromThePositionAndLoopsAtTheEnd) {
    const RingCase cases[] = {
        {8, 0, 5},                           // inside the ring
        {8, 5, 3},                           // up to its last frame exactly
        {8, 6, 5},                           // across the end
        {8, 3, 21},                          // more than twice round
        {1, 7, 4},                           // a ring of one frame
        {7, (uint64_t(1) << 33) + 5, 9},     // a position past 32 bits
        {8, 2, 0},                           // nothing asked
    };
    for (const RingCase& c : cases) {
        std::vector<int16_t> ring(size_t(c.ring_frames) * 2);
        for (size_t i = 0; i < ring.size(); ++i) ring[i] = int16_t(i % 2 ? -100 - int(i) : 100 + int(i));
        std::vector<int16_t> out(size_t(c.frames) * 2 + 2, 12345);  // two guard samples at the end
        copy_ring_frames(ring.data(), c.ring_frames, c.position, out.data(), c.frames);
        for (uint32_t f = 0; f < c.frames; ++f) {
            const size_t from = size_t((c.position + f) % c.ring_frames) * 2;
            ASSERT_EQ(out[f * 2], ring[from]) << "ring " << c.ring_frames << " position " << c.position << " frame " << f;
            ASSERT_EQ(out[f * 2 + 1], ring[from + 1]) << "right channel, frame " << f;
        }
        EXPECT_EQ(out[size_t(c.frames) * 2], 12345) << "wrote past the frames asked for";
        EXPECT_EQ(out[size_t(c.frames) * 2 + 1], 12345);
    }
}

}  // namespace
