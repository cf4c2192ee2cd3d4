// The play clock the audio backends share. Who writes what:
//   rate, ring, ring_frames, playing - main thread (clock_open, clock_start_loop,
//                                      clock_stop), read by the device's thread
//   paused                           - main thread
//   handed                           - clock_pull, on the device's thread
//   source, last, silent_base, silent_anchor, silent_running, reason
//                                    - under silent_lock: a device can be lost on
//                                      any thread while the main thread pauses;
//                                      reason is written before source turns
//                                      silent (release) and never again after
// clock_pull takes no lock, so the device's thread never waits for another.
#include "platform/audio_clock.h"
#include "platform/audio.h"
#include "platform/ring_copy.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

bool use_virtual_clock;                       // main thread, before audio_open
std::atomic<uint32_t> rate{44100};
std::atomic<const int16_t*> ring{nullptr};
std::atomic<uint32_t> ring_frames{0};
std::atomic<bool> playing{false};
std::atomic<bool> paused{false};
std::atomic<uint64_t> handed{0};
std::atomic<ClockSource> source{ClockSource::device};

std::mutex silent_lock;
uint64_t last;              // frames: the last position reported
uint64_t silent_base;       // frames: the silent clock's position at silent_anchor
uint64_t silent_anchor;     // microseconds
bool silent_running;        // false while paused
char reason[160];           // why there is no sound; "" while a device plays

// Under silent_lock: the silent clock's position at now_us.
uint64_t silent_position(uint64_t now_us) {
    if (!silent_running || now_us < silent_anchor) return silent_base;
    return silent_base + frames_in(now_us - silent_anchor, rate.load(std::memory_order_relaxed));
}

}  // namespace

uint64_t heard_frames(uint64_t handed_frames, uint64_t queued, uint64_t since, uint64_t latency) {
    if (queued > handed_frames) queued = handed_frames;
    const uint64_t played = handed_frames - queued + (since < queued ? since : queued);
    return played > latency ? played - latency : 0;
}

uint64_t frames_in(uint64_t elapsed_us, uint32_t frames_per_second) {
    // Whole seconds and the rest apart, so that no product overflows.
    return elapsed_us / 1000000 * frames_per_second + elapsed_us % 1000000 * frames_per_second / 1000000;
}

void clock_open(uint32_t new_rate, ClockSource new_source, const char* why) {
    clock_stop();
    rate.store(new_rate ? new_rate : 1, std::memory_order_release);
    const std::lock_guard<std::mutex> hold(silent_lock);
    snprintf(reason, sizeof reason, "%s", new_source == ClockSource::silent && why ? why : "");
    source.store(new_source, std::memory_order_release);
}

ClockSource clock_source() { return source.load(std::memory_order_acquire); }

uint32_t clock_rate() { return rate.load(std::memory_order_acquire); }

void clock_start_loop(const int16_t* new_ring, uint32_t frames, uint64_t now_us) {
    clock_stop();
    ring_frames.store(frames, std::memory_order_relaxed);
    ring.store(new_ring, std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> hold(silent_lock);
        silent_base = 0;
        silent_anchor = now_us;
        silent_running = true;
    }
    playing.store(new_ring && frames > 0, std::memory_order_release);
}

void clock_stop() {
    playing.store(false, std::memory_order_release);
    ring.store(nullptr, std::memory_order_relaxed);
    ring_frames.store(0, std::memory_order_relaxed);
    handed.store(0, std::memory_order_release);
    paused.store(false, std::memory_order_release);
    const std::lock_guard<std::mutex> hold(silent_lock);
    last = 0;
    silent_base = 0;
    silent_running = false;
}

bool clock_playing() { return playing.load(std::memory_order_acquire); }

void clock_pull(int16_t* out, uint32_t frames) {
    const bool live = playing.load(std::memory_order_acquire) && !paused.load(std::memory_order_acquire) &&
                      source.load(std::memory_order_acquire) != ClockSource::silent;
    const int16_t* from = ring.load(std::memory_order_relaxed);
    const uint32_t length = ring_frames.load(std::memory_order_relaxed);
    if (!live || !from || length == 0) {
        if (out) std::memset(out, 0, size_t(frames) * 4);
        return;
    }
    const uint64_t at = handed.load(std::memory_order_relaxed);
    if (out) copy_ring_frames(from, length, at, out, frames);
    handed.store(at + frames, std::memory_order_release);
}

uint64_t clock_handed() { return handed.load(std::memory_order_acquire); }

uint64_t clock_position(uint64_t now_us, uint64_t device_heard) {
    if (!playing.load(std::memory_order_acquire)) return 0;
    const std::lock_guard<std::mutex> hold(silent_lock);
    uint64_t position = last;
    switch (source.load(std::memory_order_acquire)) {
    case ClockSource::device: position = device_heard; break;
    case ClockSource::silent: position = silent_position(now_us); break;
    case ClockSource::virtual_frames: position = handed.load(std::memory_order_acquire); break;
    }
    if (position > last) last = position;
    return last;
}

bool clock_lose_device(uint64_t now_us, uint64_t device_heard, const char* why) {
    const std::lock_guard<std::mutex> hold(silent_lock);
    if (source.load(std::memory_order_acquire) != ClockSource::device) return false;
    snprintf(reason, sizeof reason, "%s", why ? why : "");
    if (playing.load(std::memory_order_acquire) && device_heard > last) last = device_heard;
    silent_base = last;
    silent_anchor = now_us;
    silent_running = !paused.load(std::memory_order_acquire);
    source.store(ClockSource::silent, std::memory_order_release);
    return true;
}

void clock_pause(bool on, uint64_t now_us, uint64_t device_heard) {
    if (on == paused.load(std::memory_order_acquire)) return;
    const std::lock_guard<std::mutex> hold(silent_lock);
    if (on) {
        if (source.load(std::memory_order_acquire) == ClockSource::silent) {
            silent_base = silent_position(now_us);
            if (silent_base < last) silent_base = last;
        } else if (source.load(std::memory_order_acquire) == ClockSource::device && device_heard > last) {
            last = device_heard;
        }
        silent_running = false;
    } else {
        silent_anchor = now_us;
        silent_running = true;
    }
    paused.store(on, std::memory_order_release);
}

bool clock_paused() { return paused.load(std::memory_order_acquire); }

// The parts of the public audio interface that are the same on every backend.

void audio_use_virtual_clock(bool on) { use_virtual_clock = on; }

bool audio_virtual_clock() { return use_virtual_clock; }

bool audio_silent() { return clock_source() == ClockSource::silent; }

const char* audio_silent_reason() { return audio_silent() ? reason : ""; }

void audio_advance(uint32_t frames, int16_t* out) {
    if (clock_source() != ClockSource::virtual_frames) {
        if (out) std::memset(out, 0, size_t(frames) * 4);
        return;
    }
    clock_pull(out, frames);
}
