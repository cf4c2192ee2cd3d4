// libFuzzer target: any bytes through xm_load, then a few hundred ticks of replay
// and mixing on whatever loaded.
#include <cstdint>
#include <cstring>
#include "music/music.h"

static const uint8_t* input;
static int32_t input_size;
static int32_t input_position;

static void* fuzz_open(const char*) { return &input_position; }
static void fuzz_close(void*) {}
static int32_t fuzz_read(void* dest, int32_t count, void*) {
    if (count <= 0) return 0;
    if (count > input_size - input_position) count = input_size - input_position;
    if (count > 0) std::memcpy(dest, input + input_position, size_t(count));
    input_position += count;
    return count;
}
static void fuzz_seek(void*, int32_t offset, uint8_t mode) {
    int64_t p = input_position;
    if (mode == 0) p = offset;
    else if (mode == 1) p += offset;
    else if (mode == 2) p = input_size;
    input_position = int32_t(p < 0 ? 0 : (p > input_size ? input_size : p));
}
static int32_t fuzz_tell(void*) { return input_position; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    input = data;
    input_size = int32_t(size);
    input_position = 0;
    player_set_file_callbacks(fuzz_open, fuzz_close, fuzz_read, fuzz_seek, fuzz_tell);
    player_set_output_format(44100);
    Song* song = player_load("fuzz", nullptr);
    if (!song) return 0;
    if (player_render_start(song)) {
        for (int block = 0; block < 40; block++) (void)player_render_block(nullptr);
        for (int tick = 0; tick < 300; tick++) song_tick(song);
        for (int block = 0; block < 4; block++) (void)player_render_block(nullptr);
    }
    player_free(song);
    return 0;
}
