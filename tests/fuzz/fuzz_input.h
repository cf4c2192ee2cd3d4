// Loads a module from a byte buffer through the player's file callbacks and checks
// what the loader kept, for the fuzz targets and for the program that replays their
// inputs in CTest.
#pragma once
#include <cstddef>
#include <cstdint>
#include "music/music.h"

// Largest input the targets take, in bytes (the campaigns pass a smaller -max_len).
constexpr size_t fuzz_max_input = size_t(1) << 22;

// Installs callbacks over data[0..size) and loads it; the Song or null. The bytes
// must stay alive until player_load returns (the loader copies what it keeps).
[[nodiscard]] Song* fuzz_load(const uint8_t* data, size_t size);

// Checks every bound the loader promises in music.h (counts, pattern cells, envelope
// points and indices, sample loops and guard values); prints the first one broken
// to stderr and aborts, so that the fuzzer records the input.
void fuzz_check_song(const Song* song);

// Output rate of the replay target, Hz: the lowest rate the offline renderer accepts,
// so that a tick is few frames and a run covers several rows.
constexpr uint32_t fuzz_replay_rate = 8000;
// Replay budget of one input: mixed blocks (160 frames each at 8 kHz) while the first
// rows play, then bare ticks until either limit below, then a few more mixed blocks.
constexpr int fuzz_replay_rows = 8;             // rows started
constexpr int fuzz_replay_ticks = 128;          // ticks (speed 31 still starts 5 rows)
constexpr int fuzz_replay_first_blocks = 24;    // mixed before the bare ticks
constexpr int fuzz_replay_last_blocks = 4;      // mixed after them

// Loads data, checks it and replays it within the budget above; false when it does not load.
bool fuzz_replay(const uint8_t* data, size_t size);
