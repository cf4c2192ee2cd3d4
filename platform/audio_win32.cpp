// The audio device on wave-out: the caller's ring is one looping wave header
// (begin and end of loop on the same header, endless loop count), so the device
// reads the ring itself and the player refills each block behind the play
// position. Who writes what:
//   device, header, ring, ring_frames - main thread
//   playing                           - main thread
//   position_high                     - any thread calling audio_position_bytes
//                                       (compare-and-swap keeps it monotonic)
//   virtual_frames                    - audio_advance on the virtual clock
#include "platform/audio.h"
#include "platform/byte_count.h"
#include "platform/ring_copy.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <cstring>

static bool use_virtual_clock;
static bool is_open;
static HWAVEOUT device;
static WAVEHDR header;
static bool header_prepared;
static const int16_t* ring;
static uint32_t ring_frames;
static std::atomic<bool> playing;
static std::atomic<uint64_t> last_position;    // bytes, 64-bit extension of the device's count
static std::atomic<uint64_t> virtual_frames;   // frames played on the virtual clock

static const char* wave_error_text(MMRESULT result) {
    switch (result) {
    case MMSYSERR_BADDEVICEID: return "no wave-out device (MMSYSERR_BADDEVICEID)";
    case MMSYSERR_NODRIVER: return "no audio driver (MMSYSERR_NODRIVER)";
    case MMSYSERR_NOMEM: return "out of memory (MMSYSERR_NOMEM)";
    case MMSYSERR_ALLOCATED: return "the device is in use (MMSYSERR_ALLOCATED)";
    case WAVERR_BADFORMAT: return "16-bit stereo at this rate is not supported (WAVERR_BADFORMAT)";
    default: return "wave-out error";
    }
}

// The device's 32-bit count, widened; the compare-and-swap keeps the position
// monotonic when several threads ask at once.
static uint64_t extend_position(uint32_t count) {
    uint64_t last = last_position.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t wide = widen_byte_count(last, count);
        if (wide == last || last_position.compare_exchange_weak(last, wide, std::memory_order_acq_rel)) return wide;
    }
}

static void release_header() {
    if (!header_prepared) return;
    waveOutUnprepareHeader(device, &header, sizeof header);
    header_prepared = false;
}

void audio_use_virtual_clock(bool on) { use_virtual_clock = on; }

bool audio_virtual_clock() { return use_virtual_clock; }

bool audio_open(uint32_t rate) {
    audio_close();
    if (use_virtual_clock) {
        is_open = true;
        return true;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.nAvgBytesPerSec = rate * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    const MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        fprintf(stderr, "xmasdemo: no audio device: %s\n", wave_error_text(result));
        device = nullptr;
        return false;
    }
    is_open = true;
    return true;
}

void audio_start_loop(const int16_t* new_ring, uint32_t frames) {
    if (!is_open) return;
    audio_reset();
    ring = new_ring;
    ring_frames = frames;
    last_position.store(0, std::memory_order_release);
    virtual_frames.store(0, std::memory_order_release);
    playing.store(true, std::memory_order_release);
    if (!device || !ring || frames == 0) return;
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(ring));
    header.dwBufferLength = DWORD(frames) * 4;
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 0xFFFFFFFFu;  // endless
    if (waveOutPrepareHeader(device, &header, sizeof header) != MMSYSERR_NOERROR) return;
    header_prepared = true;
    waveOutWrite(device, &header, sizeof header);
}

// The device reads the ring's memory directly; the fence orders the caller's writes
// before whatever it does next to let the device move on.
void audio_ring_updated() { std::atomic_thread_fence(std::memory_order_release); }

uint64_t audio_position_bytes() {
    if (!playing.load(std::memory_order_acquire)) return 0;
    if (!device) return virtual_frames.load(std::memory_order_acquire) * 4;
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(device, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_BYTES)
        return last_position.load(std::memory_order_acquire);
    return extend_position(time.u.cb);
}

void audio_reset() {
    playing.store(false, std::memory_order_release);
    if (device) {
        waveOutReset(device);  // returns the header and sets the count back to 0
        release_header();
    }
    ring = nullptr;
    ring_frames = 0;
    last_position.store(0, std::memory_order_release);
    virtual_frames.store(0, std::memory_order_release);
}

void audio_close() {
    audio_reset();
    if (device) {
        waveOutClose(device);
        device = nullptr;
    }
    is_open = false;
}

void audio_advance(uint32_t frames, int16_t* out) {
    if (device) return;
    const bool has_ring = playing.load(std::memory_order_acquire) && ring && ring_frames > 0;
    const uint64_t position = virtual_frames.load(std::memory_order_relaxed);
    if (out) {
        if (!has_ring) {
            std::memset(out, 0, size_t(frames) * 4);
        } else {
            copy_ring_frames(ring, ring_frames, position, out, frames);
        }
    }
    if (has_ring) virtual_frames.store(position + frames, std::memory_order_release);
}
