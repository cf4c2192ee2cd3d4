// xmrender's stand-in for the audio device and the streaming thread. The tool renders
// with player_set_output_format and player_render_block only, so none of these is ever
// driven; linking them instead of the SDL2 layer keeps the tool free of SDL2, GL and
// their fifty shared libraries, whose loading costs more than rendering a short module.
#include "platform/audio.h"
#include "platform/platform.h"

void audio_use_virtual_clock(bool) {}
bool audio_virtual_clock() { return true; }
bool audio_open(uint32_t) { return false; }   // there is no device
void audio_start_loop(const int16_t*, uint32_t) {}
void audio_ring_updated() {}
uint64_t audio_position_bytes() { return 0; }
void audio_reset() {}
void audio_close() {}
void audio_advance(uint32_t, int16_t* out) { (void)out; }
void platform_sleep_ms(int) {}
bool platform_start_thread(int (*)(void*), void*, const char*) { return false; }
