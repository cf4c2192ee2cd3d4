// The program's one pseudo-random sequence (main thread only). Loader steps seed it
// with fixed values and draw in a fixed order, so their content is the same on
// every run; during playback the static, the sun glare and the exhaust draw from it.
//
//   random_seed(0xDEADBEEF);
//   int r = random_next();          // 0 .. 32767
#pragma once
#include <cstdint>

void random_seed(uint32_t seed);            // restarts the sequence
[[nodiscard]] int random_next();            // next value, 0 .. 32767
// Where the sequence stands: the generator's whole state, from which every later value
// follows (for checking that the loading phase draws in its fixed order).
[[nodiscard]] uint32_t random_position();

// Seed for content that differs from run to run (the generated name): the calendar
// time in seconds, or the fixed value set with set_fixed_calendar_seed.
[[nodiscard]] uint32_t calendar_seed();
void set_fixed_calendar_seed(uint32_t seed);  // for repeatable captures (--name-seed)
