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
    int32_t direction;          // direction_forward or direction_backward (ping-pong)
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
    int32_t panning;            // 0..255
    int32_t period_offset;      // arpeggio + vibrato + auto-vibrato this tick; positive raises the pitch
    EnvelopeState volume_env;
    EnvelopeState panning_env;  // output 32 = centre
    int32_t fadeout_volume;     // 65 536 down to 0
    int32_t vibrato_phase;      // 0..255 (instrument auto-vibrato)
    int32_t vibrato_sweep;      // 0..instrument sweep
    uint8_t key_off;            // the note has been released
    uint8_t instrument_index;   // cell instrument - 1
    int32_t note_period;        // period computed for the last note read
    int32_t real_note;          // note index + relative note of the last note read
    // Effects (FastTracker 2's set; each memory holds the last non-zero parameter).
    PatternCell cell;           // the cell of the row being played
    int32_t out_volume;         // volume after tremolo and tremor, 0..64 (what the voice gets)
    int32_t finetune;           // of the current note (E5x can set it)
    int32_t porta_target;       // 3xx: period slid to
    int32_t porta_speed;        // 3xx and the volume column's Mx, period units per tick
    int32_t vibrato_offset;     // 4xy, 6xy, volume column Bx: held between ticks
    int32_t tremolo_delta;      // 7xy: held between ticks
    uint32_t start_offset;      // 9xx: frame the next restart starts at
    uint8_t porta_up_memory, porta_down_memory;             // 1xx, 2xx
    uint8_t fine_up_memory, fine_down_memory;               // E1x, E2x
    uint8_t extra_fine_up_memory, extra_fine_down_memory;   // X1x, X2x
    uint8_t volume_slide_memory;                            // Axy (also 5xy, 6xy)
    uint8_t fine_volume_up_memory, fine_volume_down_memory; // EAx, EBx
    uint8_t panning_slide_memory;                           // Pxy
    uint8_t offset_memory;                                  // 9xx
    uint8_t retrig_memory;                                  // Rxy
    uint8_t tremor_memory;                                  // Txy
    uint8_t vibrato_speed, vibrato_depth, vibrato_position, vibrato_wave;   // 4xy and E4x
    uint8_t tremolo_speed, tremolo_depth, tremolo_position, tremolo_wave;   // 7xy and E7x
    uint8_t glissando;          // E3x
    uint8_t retrig_counter;     // Rxy: ticks since the last retrigger
    uint8_t tremor_counter;     // Txy: ticks left in the current phase
    uint8_t tremor_on;          // Txy: the phase (0 at first: its first tick turns it on)
    uint8_t tremor_mute;        // Txy: the off phase silences the note until the rows without Txy
    uint8_t loop_row;           // E60: row the pattern loop returns to
    uint8_t loop_count;         // E6x: repeats left (0: not looping)
    uint8_t delayed;            // EDx: the cell's note waits for its tick
};

// Effect column types: XM writes 0..9 and A..Z as 0..35.
enum Effect : uint8_t {
    effect_arpeggio = 0x00,              // 0xy
    effect_porta_up = 0x01,              // 1xx
    effect_porta_down = 0x02,            // 2xx
    effect_tone_porta = 0x03,            // 3xx
    effect_vibrato = 0x04,               // 4xy
    effect_tone_porta_volume = 0x05,     // 5xy: 3 00 and Axy
    effect_vibrato_volume = 0x06,        // 6xy: 4 00 and Axy
    effect_tremolo = 0x07,               // 7xy
    effect_set_panning = 0x08,           // 8xx
    effect_sample_offset = 0x09,         // 9xx
    effect_volume_slide = 0x0A,          // Axy
    effect_position_jump = 0x0B,         // Bxx
    effect_set_volume = 0x0C,            // Cxx
    effect_pattern_break = 0x0D,         // Dxy (decimal row)
    effect_extended = 0x0E,              // Exy, by ExtendedEffect
    effect_speed_bpm = 0x0F,             // Fxx
    effect_global_volume = 0x10,         // Gxx
    effect_global_volume_slide = 0x11,   // Hxy
    effect_key_off = 0x14,               // Kxx
    effect_envelope_position = 0x15,     // Lxx
    effect_panning_slide = 0x19,         // Pxy
    effect_multi_retrig = 0x1B,          // Rxy
    effect_tremor = 0x1D,                // Txy
    effect_extra_fine_porta = 0x21,      // X1x, X2x
};
// The high nibble of Exy.
enum ExtendedEffect : uint8_t {
    extended_fine_porta_up = 0x1,        // E1x
    extended_fine_porta_down = 0x2,      // E2x
    extended_glissando = 0x3,            // E3x
    extended_vibrato_wave = 0x4,         // E4x
    extended_finetune = 0x5,             // E5x
    extended_pattern_loop = 0x6,         // E6x
    extended_tremolo_wave = 0x7,         // E7x
    extended_panning = 0x8,              // E8x
    extended_retrig = 0x9,               // E9x
    extended_fine_volume_up = 0xA,       // EAx
    extended_fine_volume_down = 0xB,     // EBx
    extended_note_cut = 0xC,             // ECx
    extended_note_delay = 0xD,           // EDx
    extended_pattern_delay = 0xE,        // EEx
};
// The high nibble of the volume column (0x10..0x50 set the volume).
enum VolumeColumn : uint8_t {
    volume_slide_down = 0x6,             // -x on every tick but the first
    volume_slide_up = 0x7,               // +x on every tick but the first
    volume_fine_down = 0x8,              // -x on the first tick
    volume_fine_up = 0x9,                // +x on the first tick
    volume_vibrato_speed = 0xA,          // Sx
    volume_vibrato = 0xB,                // Vx: vibrato of depth x
    volume_set_panning = 0xC,            // Px: x * 16
    volume_panning_left = 0xD,           // Lx: -x on every tick but the first
    volume_panning_right = 0xE,          // Rx: +x on every tick but the first
    volume_tone_porta = 0xF,             // Mx: 3xx at speed x * 16
};

enum Direction : int32_t { direction_forward = 1, direction_backward = 2 };

enum ChannelFlag : uint8_t { flag_frequency = 1, flag_volume = 2, flag_panning = 4, flag_restart = 8 };

// The shared empty sample (every field zero); a voice started on it stops at once.
[[nodiscard]] Sample* null_sample();

// Sequencer (sequencer.cpp).
[[nodiscard]] Channel* channel_table();     // 32 channels
void reset_replay(Song* song);              // replay fields, BPM and the first channel_count channels
void step_envelope(Channel* ch, EnvelopeState* env, const Instrument* ins, bool panning);
// The volume column on a row's first tick (tick0) or a later one.
void apply_volume_column(Channel* ch, int value, bool tick0);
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
