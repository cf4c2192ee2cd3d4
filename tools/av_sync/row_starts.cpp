// Prints the output frame (44 100 Hz) at which each order/row of an XM module
// starts, as the demo's player renders it: "ORDER ROW FRAME" per line, first
// occurrence only. Measuring aid for av_sync.py; not part of the build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include "music/music.h"

static void* file_open(const char* name) { return std::fopen(name, "rb"); }
static void file_close(void* handle) { std::fclose(static_cast<std::FILE*>(handle)); }
static int32_t file_read(void* dest, int32_t count, void* handle) {
    return count <= 0 ? 0 : int32_t(std::fread(dest, 1, size_t(count), static_cast<std::FILE*>(handle)));
}
static void file_seek(void* handle, int32_t offset, uint8_t mode) {
    auto* f = static_cast<std::FILE*>(handle);
    std::fseek(f, mode == 2 ? 0 : offset, mode == 0 ? SEEK_SET : mode == 1 ? SEEK_CUR : SEEK_END);
}
static int32_t file_tell(void* handle) { return int32_t(std::ftell(static_cast<std::FILE*>(handle))); }

static TickRoutine player_tick;      // the player's own tick routine
static uint64_t tick_frame;         // output frame at which the coming tick runs
static std::set<std::pair<int, int>> seen;

// Runs the player's tick, then prints the row if the tick started a new one. The mixer runs a tick
// when the previous one's samples_per_tick frames are mixed, so ticks fall at the
// running sum of samples_per_tick.
static void traced_tick(Song* song) {
    const bool row_tick = song->tick_counter == 0 && song->delay_left == 0;   // not a pattern delay's repeat
    player_tick(song);
    if (row_tick && seen.insert({song->order_index, song->row}).second)
        std::printf("%d %d %llu\n", song->order_index, song->row, static_cast<unsigned long long>(tick_frame));
    tick_frame += uint64_t(song->samples_per_tick > 0 ? song->samples_per_tick : 1);
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    player_set_file_callbacks(file_open, file_close, file_read, file_seek, file_tell);
    player_set_output_format(44100);
    Song* song = player_load(argv[1], nullptr);
    if (!song || !player_render_start(song)) return 1;
    player_tick = song->tick;
    song->tick = traced_tick;
    const double seconds = std::atof(argv[2]);
    for (double done = 0; done < seconds * 44100; done += player_render_block(nullptr)) {}
    return 0;
}
