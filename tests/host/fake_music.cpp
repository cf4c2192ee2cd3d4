// Fake music and GL helpers for host tests: the song position follows the
// scripted list, one entry per playback frame.
#include <algorithm>
#include <string>

#include "host/conducted.h"
#include "tests/host/fakes.h"

// Answers the music, audio and drawing calls with fixed results, many of them also adding a line
// to the fake log. No sound is made and nothing is drawn. The song position and the loss of sound
// both follow from the script and the platform fake's swap count, so the same script and swaps
// give the same answers. The position stays at order 0, row 0 until music_start records the swap
// count it is measured from.
const FakeScript& fake_script();

namespace {
// Stays -1 until music_start runs; music_shutdown does not reset it.
int playback_swaps_at_start = -1;  // swap count when music_start ran

// Started at swap 3, swap 5 reads entry 2; past the end of the list the last entry holds.
std::pair<int, int> heard() {
    const auto& p = fake_script().positions;
    if (p.empty() || playback_swaps_at_start < 0) return {0, 0};
    // Clamped at 0 before the cast, since a negative difference would become a huge index.
    const size_t k = size_t(std::max(0, fake_swap_count() - playback_swaps_at_start));
    return p[std::min(k, p.size() - 1)];
}
}  // namespace

int music_init() {
    fake_log("music_init");
    return fake_script().music_init_fails ? 0 : 1;
}
int music_start() {
    fake_log("music_start after " + std::to_string(fake_swap_count()) + " swaps");
    playback_swaps_at_start = fake_swap_count();
    return 1;
}
int music_shutdown() { fake_log("music_shutdown"); return 1; }
int music_row() { return heard().second; }
int music_order() { return heard().first; }
void music_position(int* order, int* row) {
    const auto p = heard();
    *order = p.first;
    *row = p.second;
}
// Four rows a second, as if the song had one tempo.
int music_position_seconds(const uint32_t* positions, int count, double* seconds) {
    // Position 6 gives 1.5 seconds.
    for (int i = 0; i < count; ++i) seconds[i] = positions[i] * 0.25;
    return 1;
}
void player_stream_poll() {}
void music_frame_poll() {}
void audio_use_virtual_clock(bool) {}
void audio_set_verbose(bool on) {
    if (on) fake_log("audio_set_verbose");
}
bool audio_silent() {
    const FakeScript& s = fake_script();
    // A negative sound_lost_on_swap means never lost; otherwise the loss lasts from that swap on.
    return s.no_sound || (s.sound_lost_on_swap >= 0 && fake_swap_count() >= s.sound_lost_on_swap);
}
// Only meaningful while audio_silent() is true.
const char* audio_silent_reason() { return fake_script().no_sound ? "no audio driver" : "the sound device was lost"; }
void audio_pause(bool on) {
    fake_log(std::string("audio_pause ") + (on ? "1" : "0") + " at swap " + std::to_string(fake_swap_count()));
}
// Two samples per frame, so out must hold frames * 2 values.
void audio_advance(uint32_t frames, int16_t* out) { std::fill(out, out + size_t(frames) * 2, int16_t(0)); }
int init_gl_helpers() { fake_log("init_gl_helpers"); return 1; }
int release_gl_helpers() { fake_log("release_gl_helpers"); return 1; }
void draw_loading_line(float, const char* text) { fake_log(std::string("loading line ") + text); }
void draw_flash_warning_card() { fake_log("warning card after " + std::to_string(fake_swap_count()) + " swaps"); }
const char* const* flash_warning_lines() {
    // The null entry ends the list.
    static const char* const lines[] = {"WARNING", nullptr};
    return lines;
}
void use_sprite_buffer(int) {}
void place_picture(int, int) {}
void clear_picture(unsigned int) {}
bool begin_render_target(int, int) { return false; }
bool render_target_drawing() { return false; }
void present_render_target(int, int) {}
bool software_rasteriser(const char*) { return false; }
void match_picture_scale() {}
