// libFuzzer target: any bytes through the XM loader, the bounds it promises checked,
// and back out through player_free. No replay: millions of inputs an hour.
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Song* song = fuzz_load(data, size);
    if (!song) return 0;
    fuzz_check_song(song);
    player_free(song);
    return 0;
}
