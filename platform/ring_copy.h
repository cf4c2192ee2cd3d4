// Reading the looping output ring: what every audio backend hands its device.
#pragma once
#include <cstdint>

// Copies frames stereo frames (interleaved left/right int16) into out, read from a
// ring of ring_frames frames that loops from its start, beginning at position
// (frames played since the loop started, any size: taken modulo ring_frames).
// out holds frames * 2 samples; ring_frames must be above 0. Neither is owned.
void copy_ring_frames(const int16_t* ring, uint32_t ring_frames, uint64_t position, int16_t* out,
                      uint32_t frames);
