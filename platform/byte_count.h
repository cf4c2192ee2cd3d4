// Widening a device's 32-bit byte count (which wraps after 4 GiB, about 6.8 hours
// of 16-bit stereo at 44 100 Hz) to the 64-bit position the player expects.
#pragma once
#include <cstdint>

// The 64-bit position for a fresh 32-bit count, given the last position widened.
// A count whose distance from the last position's low half is below 2 GiB is
// taken as that near: forward when it is ahead, and a late (stale) reading, which
// answers last unchanged, when it is behind. Only a reading 2 GiB or more behind
// counts as the device having gone round once more.
[[nodiscard]] uint64_t widen_byte_count(uint64_t last, uint32_t count);
