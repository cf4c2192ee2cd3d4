// Writes the fuzzers' seed modules: small XM files made with the test fixture builder,
// one per header variant the loader accepts, each a few kilobytes.
//   make_fuzz_seeds OUT_DIR
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include "tests/music/effect_modules.h"
#include "tests/music/xm_builder.h"

namespace {

// A short looped or one-shot waveform: frames values of a saw, scaled to the sample width.
XmSampleSpec wave(int frames, bool sixteen_bit, uint8_t loop_type, int relative_note = 0) {
    XmSampleSpec s;
    s.sixteen_bit = sixteen_bit;
    int peak = sixteen_bit ? 20000 : 100;
    for (int i = 0; i < frames; i++) s.values.push_back(int(std::sin(i * 6.2831853 / 16.0) * peak));
    s.loop_type = loop_type;
    if (loop_type) {
        s.loop_start = uint32_t(frames / 4);
        s.loop_length = uint32_t(frames / 2);
    }
    s.relative_note = int8_t(relative_note);
    return s;
}

XmInstrumentSpec instrument(std::vector<XmSampleSpec> samples) {
    XmInstrumentSpec ins;
    ins.samples = std::move(samples);
    ins.keymap.assign(96, 0);
    for (int k = 0; k < 96; k++) ins.keymap[size_t(k)] = uint8_t(k * int(ins.samples.size()) / 96);
    return ins;
}

// A pattern of rows on channels whose cells come from a function of (row, channel).
template <typename F>
XmPatternSpec pattern(int rows, int channels, F at) {
    XmPatternSpec p;
    p.rows = rows;
    p.cells.assign(size_t(rows * channels), PatternCell{});
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < channels; c++) p.cells[size_t(r * channels + c)] = at(r, c);
    return p;
}

// Notes on every other row with an instrument, a key-off now and then.
XmPatternSpec notes(int rows, int channels, int instruments) {
    return pattern(rows, channels, [&](int r, int c) {
        if (r % 8 == 6) return cell(97);
        if (r % 2) return PatternCell{};
        return cell(37 + (r * 5 + c * 7) % 48, 1 + (r / 2 + c) % instruments);
    });
}

XmSongSpec base(int channels, int flags) {
    XmSongSpec spec;
    spec.channels = channels;
    spec.flags = flags;
    spec.speed = 3;
    spec.bpm = 125;
    return spec;
}

XmSongSpec tables(int flags, bool sixteen_bit) {
    XmSongSpec spec = base(4, flags);
    spec.instruments = {instrument({wave(64, sixteen_bit, 0)}), instrument({wave(48, sixteen_bit, 1, 12)}),
                        instrument({wave(40, sixteen_bit, 2, -5)})};
    spec.instruments[1].samples[0].finetune = -64;
    spec.instruments[2].samples[0].finetune = 100;
    spec.patterns = {notes(16, 4, 3)};
    return spec;
}

XmSongSpec envelopes() {
    XmSongSpec spec = base(4, 1);
    // Volume and panning envelopes with every combination of on, sustain and loop.
    for (int type = 1; type <= 7; type += 2) {
        XmInstrumentSpec ins = instrument({wave(32, false, 1)});
        ins.volume_envelope = {{{0, 0}, {2, 64}, {5, 40}, {9, 50}, {14, 0}}, -1, 2, 1, 3, uint8_t(type)};
        ins.panning_envelope = {{{0, 32}, {3, 0}, {6, 64}, {10, 32}}, -1, 1, 1, 2, uint8_t(type == 7 ? 5 : type)};
        ins.fadeout = uint16_t(type * 600);
        ins.vibrato_type = uint8_t(type / 2);
        ins.vibrato_depth = 8;
        ins.vibrato_rate = 40;
        ins.vibrato_sweep = uint8_t(type * 2);
        spec.instruments.push_back(ins);
    }
    // Sustain and loop flags on an envelope with too few points, and points out of order.
    XmInstrumentSpec odd = instrument({wave(32, true, 2)});
    odd.volume_envelope = {{{0, 64}}, -1, 0, 0, 0, 7};
    odd.panning_envelope = {{{0, 10}, {4, 80}, {4, 20}, {2, 60}}, 14, 13, 12, 11, 7};
    spec.instruments.push_back(odd);
    spec.patterns = {notes(24, 4, 5)};
    return spec;
}

XmSongSpec empty_parts() {
    XmSongSpec spec = base(3, 0);
    XmInstrumentSpec none;   // instrument without samples
    spec.instruments = {none, instrument({wave(16, false, 0)}), none};
    XmPatternSpec empty;     // packed size 0
    empty.rows = 32;
    empty.empty = true;
    XmPatternSpec no_rows;
    no_rows.rows = 0;
    no_rows.empty = true;
    spec.patterns = {notes(8, 3, 3), empty, no_rows};
    spec.orders = {0, 1, 2, 5, 0};   // order 5 names a pattern the file lacks
    spec.restart = 1;
    return spec;
}

XmSongSpec many_samples() {
    XmSongSpec spec = base(8, 1);
    std::vector<XmSampleSpec> samples;
    for (int s = 0; s < 16; s++) samples.push_back(wave(8 + s, s % 2 == 0, uint8_t(s % 3), s - 8));
    spec.instruments = {instrument(samples)};
    spec.patterns = {notes(8, 8, 1)};
    return spec;
}

// Every volume-column kind and every effect number with a few parameters.
XmSongSpec effects() {
    XmSongSpec spec = base(4, 1);
    spec.instruments = {instrument({wave(32, true, 1)}), instrument({wave(32, false, 2)})};
    const uint8_t volumes[] = {0x10, 0x30, 0x50, 0x62, 0x75, 0x83, 0x94, 0xA4, 0xB3, 0xC8, 0xD4, 0xE6, 0xF3, 0x55};
    spec.patterns = {pattern(48, 4, [&](int r, int c) {
        int effect = (r + c * 12) % 36;
        int param = (r % 3 == 0) ? 0x37 : (r % 3 == 1 ? 0x00 : 0xF1);
        if (effect == 15) param = r % 2 ? 2 : 140;
        int note = c == 3 && r % 5 == 4 ? 97 : 25 + (r * 3 + c) % 60;
        return cell(r % 4 == 3 ? 0 : note, 1 + c % 2, volumes[(r + c) % 14], effect, param);
    })};
    return spec;
}

XmSongSpec wide() {
    XmSongSpec spec = base(32, 1);
    spec.instruments = {instrument({wave(24, false, 1)}), instrument({wave(24, true, 2)})};
    spec.patterns = {notes(4, 32, 2), notes(2, 32, 2)};
    spec.orders = {1, 0, 1};
    spec.speed = 1;
    spec.bpm = 255;
    return spec;
}

XmSongSpec slow() {
    XmSongSpec spec = base(2, 0);
    spec.instruments = {instrument({wave(64, false, 2)})};
    spec.patterns = {notes(64, 2, 1)};
    spec.speed = 31;
    spec.bpm = 32;
    return spec;
}

// Packed bytes as a tracker may write them: plain 5-byte cells mixed with packed ones.
XmSongSpec raw_cells() {
    XmSongSpec spec = base(2, 1);
    spec.instruments = {instrument({wave(32, false, 1)})};
    XmPatternSpec p;
    p.rows = 4;
    p.raw = {49, 1, 0x40, 0, 0,                 // plain cell
             0x80,                              // empty
             0x83, 61, 1,                       // note and instrument
             0x81, 97,                          // key-off
             0x9F, 2, 1, 0x20, 0x0F, 0x06,      // every field
             0x98, 0x0F, 0x90,                  // effect and parameter only: BPM 144
             0x80, 0x80};
    spec.patterns = {p};
    return spec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUT_DIR\n");
        return 2;
    }
    const struct {
        const char* name;
        XmSongSpec spec;
    } seeds[] = {
        {"linear_8bit", tables(1, false)},   {"amiga_8bit", tables(0, false)}, {"linear_16bit", tables(1, true)},
        {"amiga_16bit", tables(0, true)},    {"envelopes", envelopes()},       {"empty_parts", empty_parts()},
        {"many_samples", many_samples()},    {"effects", effects()},           {"wide", wide()},
        {"slow", slow()},                    {"raw_cells", raw_cells()},
    };
    std::vector<std::pair<std::string, XmSongSpec>> all;
    for (const auto& seed : seeds) all.emplace_back(seed.name, seed.spec);
    // Every per-effect module, its samples cut to 64 frames so that the seed stays small.
    for (EffectModule m : effect_modules()) {
        for (XmInstrumentSpec& ins : m.spec.instruments)
            for (XmSampleSpec& smp : ins.samples) {
                if (smp.values.size() > 64) smp.values.resize(64);
                if (smp.loop_type) {
                    smp.loop_start = 0;
                    smp.loop_length = uint32_t(smp.values.size());
                }
            }
        all.emplace_back("fx_" + m.name, m.spec);
    }
    for (const auto& [name, spec] : all) {
        std::vector<uint8_t> bytes = build_xm(spec);
        std::string path = std::string(argv[1]) + "/" + name + ".xm";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
