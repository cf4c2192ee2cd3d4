// The audio device on wave-out: the caller's ring is one looping wave header
// (begin and end of loop on the same header, endless loop count), so the device
// reads the ring itself and the player refills each block behind the play
// position, which wave-out reports as the frame being played: nothing of the
// ring is queued beyond it. Who writes what:
//   device, header, is_open         - main thread
//   last_position                   - any thread calling audio_position_bytes
//                                     (compare-and-swap keeps it monotonic)
// The play clock (platform/audio_clock.h) holds the ring, the pause and the
// silent clock that takes over when no device opens or the device fails.
#include "platform/audio.h"
#include "platform/audio_clock.h"
#include "platform/byte_count.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <cstring>

static bool is_open;
static HWAVEOUT device;
static WAVEHDR header;
static bool header_prepared;
static std::atomic<uint64_t> last_position;    // bytes, 64-bit extension of the device's count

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

static uint64_t now_us() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return uint64_t(double(count.QuadPart) * 1e6 / double(frequency.QuadPart));
}

// The device failed: the show goes on silently from the frame last heard.
static void lose_device(MMRESULT result) {
    char why[120];
    snprintf(why, sizeof why, "the sound device failed: %s", wave_error_text(result));
    clock_lose_device(now_us(), last_position.load(std::memory_order_acquire) / 4, why);
}

void audio_set_verbose(bool) {}  // wave-out prints nothing of its own

bool audio_open(uint32_t rate) {
    audio_close();
    if (rate == 0) return false;
    if (audio_virtual_clock()) {
        clock_open(rate, ClockSource::virtual_frames, nullptr);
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
        device = nullptr;
        clock_open(rate, ClockSource::silent, wave_error_text(result));
    } else {
        clock_open(rate, ClockSource::device, nullptr);
    }
    is_open = true;
    return true;
}

void audio_start_loop(const int16_t* ring, uint32_t frames) {
    if (!is_open) return;
    audio_reset();
    last_position.store(0, std::memory_order_release);
    clock_start_loop(ring, frames, now_us());
    if (!device || !ring || frames == 0) return;
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(ring));
    header.dwBufferLength = DWORD(frames) * 4;
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 0xFFFFFFFFu;  // endless
    MMRESULT result = waveOutPrepareHeader(device, &header, sizeof header);
    if (result == MMSYSERR_NOERROR) {
        header_prepared = true;
        result = waveOutWrite(device, &header, sizeof header);
    }
    if (result != MMSYSERR_NOERROR) lose_device(result);
}

// The device reads the ring's memory directly; the fence orders the caller's writes
// before whatever it does next to let the device move on.
void audio_ring_updated() { std::atomic_thread_fence(std::memory_order_release); }

uint64_t audio_position_bytes() {
    if (!clock_playing()) return 0;
    const uint64_t now = now_us();
    if (clock_source() != ClockSource::device) return clock_position(now, 0) * 4;
    MMTIME time{};
    time.wType = TIME_BYTES;
    const MMRESULT result = waveOutGetPosition(device, &time, sizeof time);
    if (result != MMSYSERR_NOERROR) {
        lose_device(result);
        return clock_position(now, 0) * 4;
    }
    const uint64_t bytes = time.wType == TIME_BYTES ? extend_position(time.u.cb) : last_position.load();
    return clock_position(now, heard_frames(bytes / 4, 0, 0, 0)) * 4;
}

void audio_pause(bool on) {
    if (on == clock_paused()) return;
    const uint64_t heard = last_position.load(std::memory_order_acquire) / 4;
    if (device && clock_source() == ClockSource::device) {
        // The device stops on the frame it plays and goes on from the same one.
        const MMRESULT result = on ? waveOutPause(device) : waveOutRestart(device);
        if (result != MMSYSERR_NOERROR) lose_device(result);
    }
    clock_pause(on, now_us(), heard);
}

void audio_reset() {
    clock_stop();
    if (device) {
        waveOutReset(device);  // returns the header and sets the count back to 0
        release_header();
    }
    last_position.store(0, std::memory_order_release);
}

void audio_close() {
    audio_reset();
    if (device) {
        waveOutClose(device);
        device = nullptr;
    }
    is_open = false;
}
