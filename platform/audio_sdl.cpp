// The audio device on SDL2: the callback, on SDL's audio thread, pulls the next
// frames of the ring from the shared play clock and reports what it handed over.
// Who writes what:
//   device, is_open, granted_frames - main thread (audio_open, audio_close)
//   report                          - the device callback (one writer), read by any
//                                     thread under its sequence count
// The position heard is the frames handed to SDL less the chunk just handed
// (counted down by the time since the callback: it plays over the next chunk
// period) and less the buffer SDL granted, which the device still has to play
// before that chunk. SDL tells nothing of the sound server's own latency.
#include "platform/audio.h"
#include "platform/audio_clock.h"
#include <SDL.h>
#include <dlfcn.h>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* player_name = "glimmerhaven xmas demo";  // as the desktop's sound mixer lists it
constexpr int chunk_request = 1024;                            // frames a callback asks for

bool verbose;
bool is_open;
SDL_AudioDeviceID device;
std::atomic<uint32_t> granted_frames{0};   // the buffer SDL granted, frames

// What the callback handed over last, under a sequence count: odd while it writes.
struct HandOff {
    std::atomic<uint32_t> sequence{0};
    std::atomic<uint64_t> handed{0};     // frames handed to SDL since the loop started
    std::atomic<uint64_t> queued{0};     // of which the chunk of this callback
    std::atomic<uint64_t> time_us{0};    // when
};
HandOff report;

uint64_t now_us() {
    return uint64_t(double(SDL_GetPerformanceCounter()) * 1e6 / double(SDL_GetPerformanceFrequency()));
}

void write_report(uint64_t handed, uint64_t queued, uint64_t time_us) {
    const uint32_t s = report.sequence.load(std::memory_order_relaxed);
    report.sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    report.handed.store(handed, std::memory_order_relaxed);
    report.queued.store(queued, std::memory_order_relaxed);
    report.time_us.store(time_us, std::memory_order_relaxed);
    report.sequence.store(s + 2, std::memory_order_release);
}

// The frames heard at now, from the callback's last report.
uint64_t device_heard(uint64_t now) {
    for (;;) {
        const uint32_t before = report.sequence.load(std::memory_order_acquire);
        const uint64_t handed = report.handed.load(std::memory_order_relaxed);
        const uint64_t queued = report.queued.load(std::memory_order_relaxed);
        const uint64_t time = report.time_us.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) != 0 || report.sequence.load(std::memory_order_relaxed) != before) continue;
        const uint64_t since = now > time ? frames_in(now - time, clock_rate()) : 0;
        return heard_frames(handed, queued, since, granted_frames.load(std::memory_order_relaxed));
    }
}

void SDLCALL device_callback(void*, Uint8* stream, int len) {
    const auto frames = uint32_t(len) / 4;
    const uint64_t before = clock_handed();
    clock_pull(reinterpret_cast<int16_t*>(stream), frames);
    const uint64_t after = clock_handed();
    if (after != before) write_report(after, after - before, now_us());
}

// ALSA's library prints its complaints (no card, no configuration) straight to
// stderr; a handler that drops them keeps the terminal for the program's own words.
void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(drop_alsa_message);
}

bool open_silent(uint32_t rate, const char* why) {
    char text[160];
    snprintf(text, sizeof text, "%s", why && *why ? why : "no audio output");
    clock_open(rate, ClockSource::silent, text);
    is_open = true;
    return true;
}

}  // namespace

void audio_set_verbose(bool on) { verbose = on; }

bool audio_open(uint32_t rate) {
    audio_close();
    if (rate == 0) return false;
    if (audio_virtual_clock()) {
        clock_open(rate, ClockSource::virtual_frames, nullptr);
        is_open = true;
        return true;
    }
    if (!verbose) quiet_alsa();
    SDL_SetHint(SDL_HINT_APP_NAME, player_name);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, player_name);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, player_name);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return open_silent(rate, SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = chunk_request;
    want.callback = device_callback;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        const bool opened = open_silent(rate, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return opened;
    }
    granted_frames.store(have.samples, std::memory_order_relaxed);
    clock_open(rate, ClockSource::device, nullptr);
    is_open = true;
    return true;
}

void audio_start_loop(const int16_t* ring, uint32_t frames) {
    if (!is_open) return;
    if (device) SDL_LockAudioDevice(device);
    clock_start_loop(ring, frames, now_us());
    write_report(0, 0, now_us());
    if (device) {
        SDL_UnlockAudioDevice(device);
        SDL_PauseAudioDevice(device, 0);
    }
}

void audio_ring_updated() { std::atomic_thread_fence(std::memory_order_release); }

uint64_t audio_position_bytes() {
    if (!clock_playing()) return 0;
    const uint64_t now = now_us();
    if (clock_source() == ClockSource::device) {
        const uint64_t heard = device_heard(now);
        // A removed device or a dead sound server: SDL stops the device and goes on
        // calling back on its own timer, which no longer says what is heard.
        if (device && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED)
            clock_lose_device(now, heard, "the sound device was lost");
        return clock_position(now, heard) * 4;
    }
    return clock_position(now, 0) * 4;
}

void audio_pause(bool on) {
    const uint64_t now = now_us();
    clock_pause(on, now, clock_source() == ClockSource::device ? device_heard(now) : 0);
}

void audio_reset() {
    if (device) {
        SDL_PauseAudioDevice(device, 1);
        SDL_LockAudioDevice(device);
    }
    clock_stop();
    write_report(0, 0, 0);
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
