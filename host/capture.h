// Headless output: a video file with sound (through an ffmpeg child process),
// PNG screenshots at chosen song positions, or nothing (benchmark runs).
// Frames are handed over just before they are presented.
#pragma once
#include <cstdint>

#include "host/options.h"

// Checks before anything runs that the request can be met: the video's name and
// folder (writable, a video extension, not a directory) and ffmpeg on PATH, or the
// shot folder and that every shot position occurs (at most end_position, loading
// frames below loading_frames). 0 when it can; otherwise the exit code, after one
// line on stderr that names the user's path or position. Once it passes, the
// first SIGINT or SIGTERM ends the run in order and capture_finish reports it.
[[nodiscard]] int capture_check(const DemoOptions& options, uint32_t end_position, int loading_frames);
[[nodiscard]] bool capture_start(const DemoOptions& options);  // false (with a message) on failure
void capture_loading_frame(int frame_index);     // a frame of the loading phase is complete
void capture_card_frame();                       // a frame of the warning card is complete
void capture_playback_frame(uint32_t position);  // a playback frame at this song position is complete
void capture_repeat_frame();                     // the screen stays as it is for one more frame
void capture_audio(const int16_t* stereo, uint32_t frames);  // sound played during the last frame
[[nodiscard]] bool capture_wants_more();         // false once every requested shot is written
// Flushes and muxes; false (with a message) on failure. complete: the show ran to
// its end; otherwise a capture keeps what was rendered only under a name that says
// it is partial, and a shot run names every position that gave no picture.
[[nodiscard]] bool capture_finish(bool complete);
