// Internals shared by the player's stages: the channel table of the sequencer,
// the voice pool of the mixer and the helpers they expose to each other and to
// the tests. Everything here is touched only by the thread that mixes.
#pragma once
#include <cstdint>
#include "music/music.h"

constexpr int max_channels = 32;
constexpr int voice_count = 64;   // voice c and its partner c + 32 belong to channel c
constexpr int blocks_per_ring = 100;

struct Voice {
    int32_t index;              // own index, 0..63
    int32_t volume;             // 0..127 (update_voice)
    int32_t panning;            // 0..255 (update_voice)
    const Sample* sample;       // null when idle
    int32_t left_target;        // gain 0..127
    int32_t right_target;       // gain 0..127
    uint32_t pos_int;           // sample frame index
    uint32_t pos_frac;          // 0.32 fixed point fraction of a frame
    uint32_t step_frac;         // 0.32 fixed point, frames per output frame
    uint32_t step_int;          // integer frames per output frame, below 256
    int32_t direction;          // 1 forward, 2 backward (ping-pong)
    int32_t last_left_target;   // targets the current ramp was set up for
    int32_t last_right_target;
    int32_t left_level;         // gain * 256 (8 fractional bits)
    int32_t right_level;
    float left_delta;           // output gain change per frame, already divided by 255
    float right_delta;
    int32_t ramp_remaining;     // frames; 0 when no ramp runs
};

struct EnvelopeState {
    int32_t counter;            // ticks since start or since the loop jump
    int32_t point;              // index of the next point to reach
    int32_t value;              // 16.16 fixed point
    int32_t output;             // 0..64
    int32_t delta;              // 16.16 fixed point change per tick
    uint8_t finished;           // the last point was reached
};

struct Channel {
    uint8_t note_index;         // cell note - 1, 0..95
    uint8_t flags;              // this tick's requests: 1 frequency, 2 volume, 4 panning, 8 restart
    Voice* voice;               // current voice
    int32_t period;             // linear: 64 per semitone; Amiga: table period (larger = lower)
    int32_t volume;             // 0..64
    int32_t panning;            // 0..255 nominally; volume-column slides leave it unclamped
    int32_t period_offset;      // arpeggio + auto-vibrato this tick; positive raises the pitch
    EnvelopeState volume_env;
    EnvelopeState panning_env;  // output 32 = centre
    int32_t fadeout_volume;     // 65 536 down to 0
    int32_t vibrato_phase;      // 0..255
    int32_t vibrato_sweep;      // 0..instrument sweep
    uint8_t key_off;            // the note has been released
    uint8_t instrument_index;   // cell instrument - 1
    int32_t note_period;        // period computed for the last note read
    int32_t real_note;          // note index + relative note of the last note read
};

enum ChannelFlag : uint8_t { flag_frequency = 1, flag_volume = 2, flag_panning = 4, flag_restart = 8 };

// The shared empty sample (every field zero); a voice started on it stops at once.
[[nodiscard]] Sample* null_sample();

// Sequencer (sequencer.cpp).
[[nodiscard]] Channel* channel_table();     // 32 channels
void reset_replay(Song* song);              // replay fields, BPM and the first channel_count channels
void step_envelope(Channel* ch, EnvelopeState* env, const Instrument* ins, bool panning);
void apply_volume_column(Channel* ch, int value);
void update_voice(Channel* ch, const Sample* sample, const Song* song);
// Frequency in Hz for a period and offset, clamped to [100, 255 * mixing rate].
[[nodiscard]] double channel_frequency(const Song* song, int period, int period_offset);
// Period of a real note (0-based, relative note applied) with a finetune, in the song's table.
[[nodiscard]] int note_period(const Song* song, int real_note, int finetune);

// Mixer (mixer.cpp).
[[nodiscard]] Voice* voice_pool();          // 64 voices
void clear_voices();                        // zeroes the pool and numbers the voices
void set_voice_frequency(Voice* v, double hz);

// Streaming (stream.cpp).
[[nodiscard]] int stream_block_at(uint64_t position_bytes);   // ring block playing at a device position
void release_output_ring();                 // frees the 16-bit ring (device must be stopped)

// Module source (player.cpp): reads and seeks through the installed callbacks; a null
// file reads nothing. Short reads return what was copied; seek offsets clamp to int32.
[[nodiscard]] int32_t module_read(ModuleFile* file, void* dest, int32_t count);
void module_seek(ModuleFile* file, int64_t offset, uint8_t mode);
[[nodiscard]] int32_t module_tell(ModuleFile* file);

// Loader (xm_load.cpp).
void set_load_error(const char* reason);
void free_song(Song* song);                 // releases the module data and the record
