// The program's one pseudo-random sequence: the linear congruential generator of
// the C standard's example, values 0 .. 32767. Loader steps seed it with fixed
// values, so the content they draw is the same on every run and every machine.
#include "host/host.h"

namespace {
uint32_t random_state = 1;  // main thread only
}

void random_seed(uint32_t seed) { random_state = seed; }

int random_next() {
    random_state = random_state * 1103515245u + 12345u;
    return int((random_state / 65536u) % 32768u);
}
