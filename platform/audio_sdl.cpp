// The audio device on SDL2: the callback, on SDL's audio thread, copies from the
// ring at the play position and then advances it. Who writes what:
//   ring, ring_frames - main thread, under the device lock (or with no device running)
//   playing           - main thread
//   played_frames     - the device callback (or audio_advance on the virtual clock)
//   ring_generation   - the ring's writer, after each refill (release); the callback
//                       acquires it before copying so it sees the refilled data
#include "platform/audio.h"
#include "platform/ring_copy.h"
#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstring>

static bool use_virtual_clock;
static bool is_open;
static SDL_AudioDeviceID device;
static const int16_t* ring;
static uint32_t ring_frames;
static std::atomic<bool> playing;
static std::atomic<uint64_t> played_frames;
static std::atomic<uint64_t> ring_generation;

// Copies frames from the ring at the play position into out, then moves the position.
static void play_frames(int16_t* out, uint32_t frames) {
    if (!playing.load(std::memory_order_acquire) || !ring || ring_frames == 0) {
        if (out) std::memset(out, 0, size_t(frames) * 4);
        return;
    }
    (void)ring_generation.load(std::memory_order_acquire);
    uint64_t position = played_frames.load(std::memory_order_relaxed);
    if (out) copy_ring_frames(ring, ring_frames, position, out, frames);
    played_frames.store(position + frames, std::memory_order_release);
}

static void SDLCALL device_callback(void*, Uint8* stream, int len) {
    play_frames(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
}

void audio_use_virtual_clock(bool on) { use_virtual_clock = on; }

bool audio_virtual_clock() { return use_virtual_clock; }

bool audio_open(uint32_t rate) {
    audio_close();
    if (use_virtual_clock) {
        is_open = true;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "xmasdemo: no audio output: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = device_callback;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        fprintf(stderr, "xmasdemo: no audio device: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    is_open = true;
    return true;
}

void audio_start_loop(const int16_t* new_ring, uint32_t frames) {
    if (!is_open) return;
    if (device) SDL_LockAudioDevice(device);
    ring = new_ring;
    ring_frames = frames;
    played_frames.store(0, std::memory_order_release);
    playing.store(true, std::memory_order_release);
    if (device) {
        SDL_UnlockAudioDevice(device);
        SDL_PauseAudioDevice(device, 0);
    }
}

void audio_ring_updated() { ring_generation.fetch_add(1, std::memory_order_release); }

uint64_t audio_position_bytes() { return played_frames.load(std::memory_order_acquire) * 4; }

void audio_reset() {
    if (device) {
        SDL_PauseAudioDevice(device, 1);
        SDL_LockAudioDevice(device);
    }
    playing.store(false, std::memory_order_release);
    ring = nullptr;
    ring_frames = 0;
    played_frames.store(0, std::memory_order_release);
    if (device) SDL_UnlockAudioDevice(device);
}

void audio_close() {
    audio_reset();
    if (device) {
        SDL_CloseAudioDevice(device);
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    is_open = false;
}

void audio_advance(uint32_t frames, int16_t* out) {
    if (device) return;
    play_frames(out, frames);
}
