// Headless output: a video file with sound (through an ffmpeg child process),
// PNG screenshots at chosen song positions, or nothing (benchmark runs).
// Frames are handed over just before they are presented.
#pragma once
#include <cstdint>

#include "host/options.h"

[[nodiscard]] bool capture_start(const DemoOptions& options);  // false (with a message) on failure
void capture_loading_frame(int frame_index);     // a frame of the loading phase is complete
void capture_playback_frame(uint32_t position);  // a playback frame at this song position is complete
void capture_repeat_frame();                     // the screen stays as it is for one more frame
void capture_audio(const int16_t* stereo, uint32_t frames);  // sound played during the last frame
[[nodiscard]] bool capture_wants_more();         // false once every requested shot is written
[[nodiscard]] bool capture_finish();             // flushes and muxes; false (with a message) on failure
