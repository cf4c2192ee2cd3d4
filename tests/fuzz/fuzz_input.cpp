/*
 * Feeds a byte buffer to the music player as if it were an opened file, then checks what the
 * player made of it and aborts on the first value out of range. fuzz_load points the file-level
 * cursor at the buffer and the callbacks read through it, so only one input can be open at a time
 * and the code is not reentrant. fuzz_replay chains the load, fuzz_check_song and a bounded
 * playback, with check_replay run after each block or tick. The song check has to come before
 * playback, because it requires the tick routine that fuzz_replay then replaces with a counting
 * one.
 */
#include "tests/fuzz/fuzz_input.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "music/player_internal.h"

// Borrowed from the caller of fuzz_load, never freed here. The callbacks keep input_position
// within 0..input_size.
static const uint8_t* input;
static int32_t input_size;
static int32_t input_position;

// The address serves only as a non-null handle: the other callbacks ignore it and use the
// file-level cursor.
static void* fuzz_open(const char*) { return &input_position; }
static void fuzz_close(void*) {}
// Gives a short count near the end and 0 at it: with 10 bytes, position 8 and count 5, it copies
// 2.
static int32_t fuzz_read(void* dest, int32_t count, void*) {
    if (count <= 0) return 0;
    // Subtracting cannot overflow, since the position never exceeds the size; position + count
    // could.
    if (count > input_size - input_position) count = input_size - input_position;
    // Reached with 0 at the end of the data, so memcpy never sees the null pointer an empty input
    // may have.
    if (count <= 0) return 0;
    std::memcpy(dest, input + input_position, size_t(count));
    input_position += count;
    return count;
}
// Mode 0 is absolute, 1 relative, 2 the end whatever the offset; other modes leave the position as
// it is.
static void fuzz_seek(void*, int32_t offset, uint8_t mode) {
    // 64 bits, so that a large relative offset cannot overflow before the clamp: position 90 plus
    // 50 in 100 bytes gives 140, then 100.
    int64_t p = input_position;
    if (mode == 0) p = offset;
    else if (mode == 1) p += offset;
    else if (mode == 2) p = input_size;
    input_position = int32_t(p < 0 ? 0 : (p > input_size ? input_size : p));
}
static int32_t fuzz_tell(void*) { return input_position; }

Song* fuzz_load(const uint8_t* data, size_t size) {
    // Refused before any state changes; the limit also makes the narrowing to int32_t below
    // lossless.
    if (size > fuzz_max_input) return nullptr;
    input = data;
    input_size = int32_t(size);
    input_position = 0;
    player_set_file_callbacks(fuzz_open, fuzz_close, fuzz_read, fuzz_seek, fuzz_tell);
    return player_load("fuzz", nullptr);
}

[[noreturn]] static void broken(const char* what, int a, int b) {
    std::fprintf(stderr, "loaded song breaks a bound: %s (%d, %d)\n", what, a, b);
    std::abort();
}

// Unlike assert, this stays active when NDEBUG is defined. The two numbers only locate the
// failure, and their meaning varies by call.
static void require(bool ok, const char* what, int a = 0, int b = 0) {
    if (!ok) broken(what, a, b);
}

static void check_envelope(const EnvelopePoint* points, int count, int sustain, int loop_start, int loop_end,
                           int type, int instrument) {
    // Comes first because the loops below index points up to count.
    require(count <= 12, "envelope point count", instrument, count);
    for (int i = 0; i < count; i++) require(points[i].y <= 64, "envelope value", instrument, i);
    // Strictly increasing: two points on the same tick fail.
    for (int i = 1; i < count; i++) require(points[i].x > points[i - 1].x, "envelope ticks increase", instrument, i);
    require(count >= 1 || type == 0, "envelope on without points", instrument, count);
    // With 5 points the highest index allowed is 4; with none, all three indices must be 0.
    int last = count ? count - 1 : 0;
    require(sustain <= last && loop_start <= last && loop_end <= last, "envelope index", instrument, count);
}

static void check_sample(const Sample* s, int instrument, int slot) {
    require(s->length >= 0, "sample length", instrument, slot);
    require((s->data == nullptr) == (s->length == 0), "sample data iff frames", instrument, slot);
    // The sign tests run first, and subtracting avoids the overflow that start + length could
    // have. A loop of 32 from frame 16 in 64 frames passes as 16 <= 32.
    require(s->loop_start >= 0 && s->loop_length >= 0 && s->loop_start <= s->length - s->loop_length,
            "loop inside the sample", instrument, slot);
    require(s->loop_mode == 1 || s->loop_mode == 2 || s->loop_mode == 4, "loop mode", instrument, slot);
    // Together with the loop test above, this forces loop_start to 0 for mode 1.
    require(s->loop_mode != 1 || s->loop_length == s->length, "unlooped sample plays whole", instrument, slot);
    require(s->loop_length > 0 || s->length == 0, "empty loop of a non-empty sample", instrument, slot);
    require(s->volume <= 64 && s->panning >= 0 && s->panning <= 255, "sample volume and panning", instrument, slot);
    require(s->bits == 16 || s->length == 0, "sample widened to 16 bits", instrument, slot);
    // An empty sample has no buffer, so the guard reads below must not run.
    if (!s->data) return;
    int end = s->loop_start + s->loop_length;
    // The guard is the value just past the loop. For start 16 and length 32, data[48] must repeat
    // data[16] here, and data[47] in mode 4.
    if (s->loop_mode == 2) require(s->data[end] == s->data[s->loop_start], "forward loop guard", instrument, slot);
    if (s->loop_mode == 4) require(s->data[end] == s->data[end - 1], "ping-pong loop guard", instrument, slot);
    // The buffer holds length + 8 values: the last one must be addressable.
    volatile int16_t last = s->data[s->length + 7];
    (void)last;
}

void fuzz_check_song(const Song* song) {
    require(song->channel_count >= 0 && song->channel_count <= max_channels, "channel count", song->channel_count);
    require(song->song_length >= 0 && song->song_length <= 256, "song length", song->song_length);
    require(song->restart_position >= 0 &&
                (song->restart_position < song->song_length || song->restart_position == 0),
            "restart position", song->restart_position, song->song_length);
    require(song->instrument_count >= 0 && song->instrument_count <= 128, "instrument count", song->instrument_count);
    require(song->tick == song_tick, "tick routine installed");
    require(song->initial_global_volume <= 64, "global volume", song->initial_global_volume);
    // Highest order entry plus one, not a count of distinct patterns: orders 0, 1, 2, 5, 0 give 6.
    // An empty order list gives 0.
    int referenced = 0;
    for (int i = 0; i < song->song_length; i++)
        if (song->order_table[i] + 1 > referenced) referenced = song->order_table[i] + 1;
    require(song->referenced_patterns == referenced, "referenced patterns", song->referenced_patterns, referenced);
    // Makes every order entry a valid index into the pattern table.
    require(song->allocated_patterns >= referenced && song->allocated_patterns <= 256, "allocated patterns",
            song->allocated_patterns, referenced);
    require(song->allocated_patterns == 0 || song->patterns, "pattern table");
    for (int p = 0; p < song->allocated_patterns; p++) {
        const Pattern& pattern = song->patterns[p];
        require(pattern.rows >= 0 && pattern.rows <= 256, "pattern rows", p, pattern.rows);
        int cells = pattern.rows * song->channel_count;
        // A pattern without rows, or a song without channels, must have a null cell pointer.
        require((pattern.cells != nullptr) == (cells > 0), "pattern cells iff rows and channels", p, cells);
        for (int i = 0; i < cells; i++) {
            const PatternCell& c = pattern.cells[i];
            require(c.instrument <= 128, "cell instrument", p, i);
            require(c.note != 97, "key-off stored as 255", p, i);
        }
    }
    require(song->instrument_count == 0 || song->instruments, "instrument table");
    for (int i = 0; i < song->instrument_count; i++) {
        const Instrument& ins = song->instruments[i];
        require(ins.sample_count >= 0 && ins.sample_count <= 16, "sample count", i, ins.sample_count);
        // Walks all 16 slots, not just the used ones: with 3 samples, slots 3 to 15 must hold the
        // shared null sample.
        for (int s = 0; s < 16; s++) {
            require(ins.samples[s] != nullptr, "sample slot set", i, s);
            if (s >= ins.sample_count) require(ins.samples[s] == null_sample(), "unused slot is the null sample", i, s);
            else check_sample(ins.samples[s], i, s);
        }
        check_envelope(ins.volume_envelope, ins.volume_points, ins.volume_sustain, ins.volume_loop_start,
                       ins.volume_loop_end, ins.volume_type, i);
        check_envelope(ins.panning_envelope, ins.panning_points, ins.panning_sustain, ins.panning_loop_start,
                       ins.panning_loop_end, ins.panning_type, i);
    }
}

// The replay's bounds after a tick or a block: channel levels in range, and every
// sounding voice inside its sample (the buffer's zero padding past the end would hide
// a read a few frames too far from AddressSanitizer).
static void check_replay(const Song* song) {
    const Channel* channels = channel_table();
    for (int c = 0; c < song->channel_count; c++) {
        const Channel& ch = channels[c];
        require(ch.volume >= 0 && ch.volume <= 64, "channel volume", c, ch.volume);
        require(ch.volume_env.output >= 0 && ch.volume_env.output <= 64, "volume envelope", c, ch.volume_env.output);
        require(ch.panning_env.output >= 0 && ch.panning_env.output <= 64, "panning envelope", c,
                ch.panning_env.output);
        require(ch.fadeout_volume >= 0 && ch.fadeout_volume <= 65536, "fadeout", c, ch.fadeout_volume);
        require(ch.note_index < 96, "note index", c, ch.note_index);
        require(ch.vibrato_phase >= 0 && ch.vibrato_phase <= 255, "vibrato phase", c, ch.vibrato_phase);
    }
    const Voice* voices = voice_pool();
    for (int i = 0; i < voice_count; i++) {
        const Voice& v = voices[i];
        require(v.volume >= 0 && v.volume <= 127 && v.panning >= 0 && v.panning <= 255, "voice volume and panning",
                i, v.volume);
        require(v.left_target >= 0 && v.left_target <= 127 && v.right_target >= 0 && v.right_target <= 127,
                "voice gains", i, v.left_target);
        require(v.step_int < 256, "voice step", i, int(v.step_int));
        // A voice without a sample has no loop to compare its position with.
        if (!v.sample) continue;
        uint32_t end = uint32_t(v.sample->loop_start) + uint32_t(v.sample->loop_length);
        // An empty sample has end 0, which no position is below, so position 0 is accepted for it.
        require(v.pos_int < end || (v.sample->length == 0 && v.pos_int == 0), "voice before its loop end", i,
                int(v.pos_int));
        // Direction 2 may not go below the loop start; direction 1 has no such floor, as it may
        // still be in the frames before the loop.
        require(v.direction == 1 || (v.direction == 2 && v.pos_int >= uint32_t(v.sample->loop_start)),
                "voice direction and loop start", i, int(v.pos_int));
    }
}

// Counts the ticks and the rows the block mixer plays, around the sequencer's tick.
static int ticks_played;
static int rows_started;

static void counting_tick(Song* song) {
    // Read before song_tick runs, since that call may change the counter.
    if (song->tick_counter == 0) rows_started++;
    ticks_played++;
    song_tick(song);
}

// False as soon as the last allowed row starts, not when it ends. At 31 ticks a row, rows start on
// ticks 0, 31, 62, 93 and 124, so the tick limit stops it first.
static bool within_budget() { return rows_started < fuzz_replay_rows && ticks_played < fuzz_replay_ticks; }

bool fuzz_replay(const uint8_t* data, size_t size) {
    player_set_output_format(fuzz_replay_rate);
    Song* song = fuzz_load(data, size);
    if (!song) return false;
    fuzz_check_song(song);
    // A song that loads but does not start rendering is still freed and reported as true.
    if (player_render_start(song)) {
        // Installed only now, as fuzz_check_song insists on song_tick.
        song->tick = counting_tick;
        // The counters outlive a call, so what the previous input left would eat into this budget.
        ticks_played = 0;
        rows_started = 0;
        // The budget is tested between blocks, so a block that plays several ticks may overshoot
        // it.
        for (int b = 0; b < fuzz_replay_first_blocks && within_budget(); b++) {
            (void)player_render_block(nullptr);
            check_replay(song);
        }
        // Calls the counting routine directly, without mixing. Each pass adds a tick, so the loop
        // ends even if no new row starts.
        while (within_budget()) {
            counting_tick(song);
            check_replay(song);
        }
        // Runs whatever is left of the budget, so mixing is also checked from the state the bare
        // ticks left behind.
        for (int b = 0; b < fuzz_replay_last_blocks; b++) {
            (void)player_render_block(nullptr);
            check_replay(song);
        }
    }
    player_free(song);
    return true;
}
