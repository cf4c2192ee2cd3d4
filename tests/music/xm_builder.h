// Builds small XM modules in memory for the tests, the benchmark and the demo
// fixture, and loads byte buffers through the player's file callbacks.
#pragma once
#include <cstdint>
#include <vector>
#include "music/music.h"

struct XmSampleSpec {
    std::vector<int> values;          // plain (not delta-coded) values: -128..127 or -32768..32767
    bool sixteen_bit = false;
    uint8_t loop_type = 0;            // type bits 0..1: 0 none, 1 forward, 2 ping-pong
    uint32_t loop_start = 0;          // frames
    uint32_t loop_length = 0;         // frames
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relative_note = 0;
    std::vector<uint8_t> raw_data;    // when set: written verbatim as the data, and
    int64_t raw_length = -1;          // when >= 0: the header's byte count, verbatim
};

struct XmEnvelopeSpec {
    std::vector<EnvelopePoint> points;   // written as stored (up to 12)
    int point_count = -1;                // header count; -1: points.size()
    uint8_t sustain = 0, loop_start = 0, loop_end = 0, type = 0;
};

struct XmInstrumentSpec {
    std::vector<XmSampleSpec> samples;
    std::vector<uint8_t> keymap;         // 96 entries; empty: all 0
    XmEnvelopeSpec volume_envelope, panning_envelope;
    uint8_t vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
    uint16_t fadeout = 0;                // file value (the loader doubles it)
    int sample_count_override = -1;      // header sample count, when >= 0
};

struct XmPatternSpec {
    int rows = 64;
    std::vector<PatternCell> cells;      // rows * channels, row after row; empty: all empty
    std::vector<uint8_t> raw;            // when set: the packed data, verbatim
    bool empty = false;                  // packed size 0
};

struct XmSongSpec {
    int channels = 4;
    int song_length = -1;                // -1: orders.size()
    int restart = 0;
    int flags = 1;                       // bit 0 linear frequencies
    int speed = 6;
    int bpm = 125;
    std::vector<uint8_t> orders = {0};
    std::vector<XmPatternSpec> patterns;
    std::vector<XmInstrumentSpec> instruments;
    int pattern_count_override = -1;     // header pattern count, when >= 0
};

// Header offsets of the built file (for tests that damage it).
constexpr int xm_song_length_offset = 64;
constexpr int xm_restart_offset = 66;
constexpr int xm_channels_offset = 68;
constexpr int xm_patterns_offset = 70;
constexpr int xm_instruments_offset = 72;
constexpr int xm_bpm_offset = 78;
constexpr int xm_orders_offset = 80;
constexpr int xm_first_pattern_offset = 336;

[[nodiscard]] std::vector<uint8_t> build_xm(const XmSongSpec& spec);
// Loads bytes through the player's callbacks (installs buffer-backed ones); null on failure.
[[nodiscard]] Song* load_xm_bytes(const std::vector<uint8_t>& bytes);
// A cell with the given fields.
[[nodiscard]] PatternCell cell(int note, int instrument = 0, int volume = 0, int effect = 0, int param = 0);
// A looped single-cycle waveform instrument (saw 0, square 1, sine 2), plus a noise drum (3).
[[nodiscard]] XmInstrumentSpec synth_instrument(int kind);
// A short piece on `channels` channels (4..12) with bass, chords, melody and drums.
[[nodiscard]] XmSongSpec demo_song(int channels);
