// Reading the looping output ring.
#include "platform/ring_copy.h"

#include <cstddef>
#include <cstring>

void copy_ring_frames(const int16_t* ring, uint32_t ring_frames, uint64_t position, int16_t* out,
                      uint32_t frames) {
    auto at = uint32_t(position % ring_frames);
    while (frames > 0) {
        // Up to the ring's end, then on from its start.
        const uint32_t run = ring_frames - at < frames ? ring_frames - at : frames;
        std::memcpy(out, ring + size_t(at) * 2, size_t(run) * 4);
        out += size_t(run) * 2;
        frames -= run;
        at = 0;
    }
}
