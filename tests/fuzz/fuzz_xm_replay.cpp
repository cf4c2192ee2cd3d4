// libFuzzer target: the loader, then the replay within a budget of a few rows (notes,
// key-offs, envelopes, fadeout, auto-vibrato, volume column, effects) mixed at 8 kHz.
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz_replay(data, size);
    return 0;
}
