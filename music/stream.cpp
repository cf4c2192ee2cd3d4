// Streaming: the output ring played in a loop by the device, the block mixer that
// refills it, the streaming thread that polls the device, and the position marks
// that tell the main thread which row and order are being heard.
//
// Shared state and its writers (no locks; acquire/release on the atomics):
//   stop_request  - main thread;       read by the streaming thread once per poll
//   mixing        - streaming thread;  main waits for it to clear before releasing
//   thread_done   - cleared by the main thread before it starts the thread, set by
//                   the thread when it ends; player_stop waits for it
//   heard_block, marks - streaming thread (main thread during the pre-mix); read by the getters
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "music/player_internal.h"
#include "platform/audio.h"
#include "platform/platform.h"

static Song* current_song;           // main thread writes while no thread runs; the mixing thread reads
static int16_t* pcm_ring;            // ring_length * 2 (left, right); the device's buffer
static void* mix_storage;            // allocation behind mix_ring
static float* mix_ring;              // ring_length * 2 floats, 16-byte aligned
static int next_block;               // written by the thread that mixes
static bool position_live;           // main thread: marks are valid (between play and stop)
static bool thread_started;          // main thread
static std::atomic<uint32_t> marks[blocks_per_ring];   // order << 16 | row at the end of each block
static std::atomic<int> heard_block;
static std::atomic<bool> stop_request;
static std::atomic<bool> mixing;
static std::atomic<bool> thread_done{true};

int stream_block_at(uint64_t position_bytes) {
    const OutputFormat& fmt = output_format();
    uint64_t frames = position_bytes / 4;
    return int((frames % uint64_t(fmt.ring_length)) / uint64_t(fmt.block_length));
}

void release_output_ring() {
    std::free(pcm_ring);
    pcm_ring = nullptr;
}

static float output_gain = 1.0f;    // applied before the 16-bit conversion (xmrender --gain)
static uint64_t clipped_samples;    // values clamped by the conversion since the rings were made

void player_set_output_gain(float gain) { output_gain = gain; }

uint64_t player_clipped_samples() { return clipped_samples; }

void mix_block() {
    Song* song = current_song;
    if (!song || !mix_ring || !pcm_ring) return;
    const OutputFormat& fmt = output_format();
    int block = fmt.block_length;
    int b = next_block;
    float* frames = mix_ring + size_t(b) * size_t(block) * 2;
    std::fill(frames, frames + size_t(block) * 2, 0.0f);
    int done = 0;
    while (done < block) {
        if (song->samples_until_tick <= 0) {
            if (song->tick) song->tick(song);
            song->samples_until_tick = song->samples_per_tick > 0 ? song->samples_per_tick : 1;
        }
        int n = std::min(song->samples_until_tick, block - done);
        mix_voices(frames + size_t(done) * 2, n);
        done += n;
        song->samples_until_tick -= n;
    }
    marks[b].store(uint32_t(song->order_index & 0xFFFF) << 16 | uint32_t(song->row & 0xFFFF),
                   std::memory_order_release);
    if (output_gain != 1.0f)
        for (int i = 0; i < 2 * block; i++) frames[i] *= output_gain;
    // Values that round beyond the 16-bit range (ties go to even: 32 767.5 becomes 32 768).
    for (int i = 0; i < 2 * block; i++) clipped_samples += frames[i] >= 32767.5f || frames[i] < -32768.5f;
    convert_to_pcm16(pcm_ring + size_t(b) * size_t(block) * 2, frames, block);
    audio_ring_updated();
    next_block = b + 1 >= blocks_per_ring ? 0 : b + 1;
}

// Resets the replay and creates the rings; the device must not be reading the old 16-bit ring.
static bool start_rings(Song* song) {
    const OutputFormat& fmt = output_format();
    if (fmt.block_length <= 0) return false;
    if (pcm_ring) {
        audio_reset();
        release_output_ring();
    }
    size_t ring_values = size_t(fmt.ring_length) * 2;
    pcm_ring = static_cast<int16_t*>(std::calloc(ring_values, sizeof(int16_t)));
    mix_storage = std::calloc(ring_values * sizeof(float) + 256, 1);
    if (!pcm_ring || !mix_storage) {
        release_output_ring();
        std::free(mix_storage);
        mix_storage = nullptr;
        return false;
    }
    auto address = reinterpret_cast<uintptr_t>(mix_storage);
    mix_ring = reinterpret_cast<float*>((address + 15) & ~uintptr_t(15));
    reset_replay(song);
    clipped_samples = 0;
    current_song = song;
    for (auto& mark : marks) mark.store(0, std::memory_order_relaxed);
    next_block = 0;
    heard_block.store(0, std::memory_order_release);
    position_live = true;
    return true;
}

void player_stream_poll() {
    if (!current_song || !mix_ring) return;
    int playing = stream_block_at(audio_position_bytes());
    while (next_block != playing) {
        mixing.store(true, std::memory_order_release);
        mix_block();
        int heard = heard_block.load(std::memory_order_relaxed) + 1;
        heard_block.store(heard >= blocks_per_ring ? 0 : heard, std::memory_order_release);
        mixing.store(false, std::memory_order_release);
    }
}

void player_poll_unthreaded() {
    if (current_song && !thread_started && !audio_virtual_clock()) player_stream_poll();
}

static int stream_thread(void*) {
    while (!stop_request.load(std::memory_order_acquire)) {
        player_stream_poll();
        platform_sleep_ms(5);
    }
    thread_done.store(true, std::memory_order_release);
    return 0;
}

bool player_play(Song* song) {
    if (!song) return false;
    player_stop(song);
    if (!start_rings(song)) return true;
    for (int i = 0; i < blocks_per_ring; i++) mix_block();
    audio_start_loop(pcm_ring, uint32_t(output_format().ring_length));
    if (!audio_virtual_clock()) {
        stop_request.store(false, std::memory_order_release);
        thread_done.store(false, std::memory_order_release);
        thread_started = platform_start_thread(stream_thread, nullptr, "music stream");
        if (!thread_started) thread_done.store(true, std::memory_order_release);
    }
    return true;
}

bool player_render_start(Song* song) {
    if (!song) return false;
    player_stop(song);
    return start_rings(song);
}

int player_render_block(int16_t* out) {
    if (!current_song || !mix_ring) return 0;
    int block = output_format().block_length;
    int b = next_block;
    mix_block();
    if (out) std::memcpy(out, pcm_ring + size_t(b) * size_t(block) * 2, size_t(block) * 2 * sizeof(int16_t));
    return block;
}

bool player_stop(Song* song) {
    if (!song) return false;
    stop_request.store(true, std::memory_order_release);
    while (mixing.load(std::memory_order_acquire)) platform_sleep_ms(0);
    if (thread_started) {
        while (!thread_done.load(std::memory_order_acquire)) platform_sleep_ms(50);
        thread_started = false;
    }
    std::free(mix_storage);
    mix_storage = nullptr;
    mix_ring = nullptr;
    current_song = nullptr;
    position_live = false;
    return true;
}

static uint32_t heard_mark(const Song* song) {
    if (!song || !position_live) return 0;
    int b = heard_block.load(std::memory_order_acquire);
    return marks[b].load(std::memory_order_acquire);
}

int player_get_row(const Song* song) { return int(heard_mark(song) & 0xFFFF); }

int player_get_order(const Song* song) { return int(heard_mark(song) >> 16); }
