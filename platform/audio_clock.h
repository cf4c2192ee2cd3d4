// The play clock every audio backend shares: which frames of the caller's looping
// ring go out next, and where the listener is. Three sources of the position:
//   device  - what the backend says has left the speaker (frames handed to the
//             device less what is still queued and the output's latency)
//   silent  - no device, or the device was lost: the system clock at the mixing
//             rate, from the position last heard
//   virtual - headless runs: moved only by whole frames handed out (audio_advance)
// Paused, nothing is handed out and the silent clock stands still. Times are
// microseconds of the backend's own monotonic counter; frames are stereo frames.
// Any thread unless a comment says main thread.
#pragma once
#include <cstdint>

enum class ClockSource { device, silent, virtual_frames };

// Frames the listener has heard, from the output's last report: handed frames
// given to it so far, queued of them still waiting in it when it reported, since
// frames of time passed after the report, latency frames from the output to the
// speaker. Never more than handed - latency, never below 0.
[[nodiscard]] uint64_t heard_frames(uint64_t handed, uint64_t queued, uint64_t since, uint64_t latency);
// Frames of time in elapsed_us microseconds at rate Hz, rounded down.
[[nodiscard]] uint64_t frames_in(uint64_t elapsed_us, uint32_t rate);

// Main thread, before playback: the mixing rate and where the position comes
// from (why: for the silent source, the reason there is no sound; copied); no
// ring, position 0, not paused.
void clock_open(uint32_t rate, ClockSource source, const char* why);
[[nodiscard]] ClockSource clock_source();
[[nodiscard]] uint32_t clock_rate();
// Main thread: plays ring (frames frames, interleaved left/right, owned by the
// caller) from its start, position 0.
void clock_start_loop(const int16_t* ring, uint32_t frames, uint64_t now_us);
// Main thread: no ring any more; position 0. The device must no longer pull.
void clock_stop();
[[nodiscard]] bool clock_playing();
// The device's thread: the next frames of the ring into out (frames * 2 int16;
// silence while paused, silent or not playing, and then nothing moves). out may
// be null (the frames still count as handed out).
void clock_pull(int16_t* out, uint32_t frames);
[[nodiscard]] uint64_t clock_handed();        // frames handed out since the loop started
// The position in frames: device_heard (the backend's estimate, used only on the
// device source), the silent clock or the frames handed out. Never goes back.
[[nodiscard]] uint64_t clock_position(uint64_t now_us, uint64_t device_heard);
// The device is gone: the position goes on from what was last heard (the larger
// of the last position and device_heard) on the silent clock; why: the reason
// (copied). True only the first time; a clock already silent or virtual stays.
bool clock_lose_device(uint64_t now_us, uint64_t device_heard, const char* why);
// Main thread: pauses (true) or resumes. The silent clock stops at the position
// of now_us and goes on from there; a device simply gets no frames meanwhile.
void clock_pause(bool on, uint64_t now_us, uint64_t device_heard);
[[nodiscard]] bool clock_paused();
