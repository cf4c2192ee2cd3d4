// The program's one pseudo-random sequence: the linear congruential generator of
// the C standard's example, values 0 .. 32767. Loader steps seed it with fixed
// values, so the content they draw is the same on every run and every machine.
#include "core/random.h"

#include <ctime>

namespace {
uint32_t random_state = 1;  // main thread only
}

void random_seed(uint32_t seed) { random_state = seed; }

uint32_t random_position() { return random_state; }

int random_next() {
    random_state = random_state * 1103515245u + 12345u;
    return int((random_state / 65536u) % 32768u);
}

namespace {
bool calendar_seed_fixed = false;
uint32_t fixed_calendar_seed = 0;
}  // namespace

void set_fixed_calendar_seed(uint32_t seed) {
    calendar_seed_fixed = true;
    fixed_calendar_seed = seed;
}

uint32_t calendar_seed() { return calendar_seed_fixed ? fixed_calendar_seed : uint32_t(time(nullptr)); }
