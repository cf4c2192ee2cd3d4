// Audio device: 16-bit stereo PCM at a fixed rate, playing one caller-owned ring
// buffer in an endless loop from its start, with the play position counted in
// bytes since the loop started (64-bit: it never wraps): the position of the frame
// leaving the speaker, what the device has been handed less what it says is still
// queued. Runs on SDL2 audio (Linux), the wave-out device (Windows) or Web Audio,
// or on a virtual clock for deterministic headless capture, where the position
// moves only through audio_advance and no sound card is needed. Where no device
// can be opened, or the device is lost during playback, the position runs on in
// silence on the system clock at the mixing rate, from where it was last heard.
// All calls are made from the main thread unless a comment says otherwise.
#pragma once
#include <cstdint>

// Selects the virtual clock (before audio_open): no device is opened.
void audio_use_virtual_clock(bool on);
[[nodiscard]] bool audio_virtual_clock();
// Opens the default output at rate Hz, paused. With no usable device the output
// plays silently (audio_silent); false only when rate is 0.
[[nodiscard]] bool audio_open(uint32_t rate);
// Before audio_open: let the sound libraries' own diagnostics through to stderr.
void audio_set_verbose(bool on);
// True when the output plays without sound: no device at audio_open, or lost since.
[[nodiscard]] bool audio_silent();
// Why there is no sound (static text, "" while a device plays).
[[nodiscard]] const char* audio_silent_reason();
// Pauses (true) or resumes playback: nothing is played meanwhile, and the position
// stands still where it was heard and goes on from the same frame.
void audio_pause(bool on);
// Starts playing ring (frames stereo frames, interleaved left/right) from frame 0, looping.
// The ring stays owned by the caller and must outlive playback (until audio_reset or audio_close).
void audio_start_loop(const int16_t* ring, uint32_t frames);
// Any thread: call after writing part of the ring, so the device sees the new data.
void audio_ring_updated();
// Any thread: bytes played since audio_start_loop (4 per frame); 0 before it and after a reset.
[[nodiscard]] uint64_t audio_position_bytes();
// Stops playback; the device no longer reads the ring afterwards.
void audio_reset();
// Stops and closes the device.
void audio_close();
// Virtual clock: moves the position by exactly frames and copies the frames played
// into out (frames * 2 int16; silence when not playing); out may be null.
void audio_advance(uint32_t frames, int16_t* out);
