// When the song reaches a position: the module replayed tick by tick from its start
// without mixing, each tick lasting its samples_per_tick frames at the output rate.
#include "core/arena.h"
#include "core/types.h"
#include "host/conducted.h"
#include "music/music.h"

namespace {
constexpr uint32_t rate = audio_output_rate;
constexpr long max_ticks = 10'000'000;   // far past the end of any module that stops
}  // namespace

int music_position_seconds(const uint32_t* positions, int count, double* seconds) {
    for (int i = 0; i < count; ++i) seconds[i] = -1.0;
    const bool own_arena = arena_remaining() == 0;
    if (own_arena && !arena_start()) return 0;
    player_set_file_callbacks(memfile_open, memfile_close, memfile_read, memfile_seek, memfile_tell);
    player_set_output_format(rate);
    Song* song = player_load("soundtrack", nullptr);
    int found = 0;
    if (song && player_render_start(song)) {
        uint64_t frames = 0;   // output frames before the current tick
        for (long tick = 0; tick < max_ticks && found < count && song->wrap_count == 0; ++tick) {
            song_tick(song);
            const uint32_t position = song_position(song->order_index, song->row);
            for (int i = 0; i < count; ++i)
                if (seconds[i] < 0 && position >= positions[i]) {
                    seconds[i] = double(frames) / rate;
                    ++found;
                }
            frames += uint64_t(song->samples_per_tick);
        }
    }
    const bool loaded = song != nullptr;
    player_free(song);
    player_set_file_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    if (own_arena) arena_release();
    return loaded ? 1 : 0;
}
