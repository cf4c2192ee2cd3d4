#include "tests/music/effect_modules.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

XmSampleSpec sine_sample(int frames, int period, int pulse_period, uint8_t panning) {
    XmSampleSpec s;
    s.sixteen_bit = true;
    for (int i = 0; i < frames; i++) {
        double level = 1.0;
        if (pulse_period) level = 0.1 + 0.9 * (0.5 + 0.5 * std::cos(2 * M_PI * i / pulse_period));
        s.values.push_back(int(std::lround(std::sin(2 * M_PI * i / period) * 12000.0 * level)));
    }
    s.loop_type = 1;
    s.loop_start = 0;
    s.loop_length = uint32_t(frames);
    s.panning = panning;
    return s;
}

XmInstrumentSpec instrument(XmSampleSpec sample) {
    XmInstrumentSpec ins;
    ins.samples.push_back(std::move(sample));
    ins.keymap.assign(96, 0);
    return ins;
}

std::vector<XmInstrumentSpec> instruments() {
    XmInstrumentSpec tone = instrument(sine_sample(256, 32, 0, 64));
    XmInstrumentSpec pulse = instrument(sine_sample(8192, 16, 512, 64));
    XmInstrumentSpec enveloped = tone;
    // Attack to 64, down to the sustain level 24 at tick 16, after key-off on to 0 at tick 64.
    enveloped.volume_envelope = {{{0, 64}, {16, 24}, {64, 0}}, -1, 1, 0, 0, 1 | 2};
    enveloped.fadeout = 1024;
    XmInstrumentSpec one_point = tone;
    one_point.volume_envelope = {{{0, 40}}, -1, 0, 0, 0, 1};
    one_point.fadeout = 512;
    XmInstrumentSpec pluck = instrument(sine_sample(256, 32, 0, 64));
    pluck.samples[0].values.clear();
    for (int i = 0; i < 12000; i++)
        pluck.samples[0].values.push_back(int(std::lround(std::sin(2 * M_PI * i / 32) * 14000.0 * std::exp(-i / 2500.0))));
    pluck.samples[0].loop_type = 0;
    pluck.samples[0].loop_length = 0;
    XmInstrumentSpec panned = pulse;
    panned.samples[0].panning = 128;
    panned.panning_envelope = {{{0, 0}, {48, 64}, {96, 0}}, -1, 0, 0, 2, 1 | 4};
    return {tone, pulse, enveloped, one_point, panned, pluck};
}

// A module of `patterns` patterns of `rows` rows on `channels` channels, played in `orders`.
struct Sheet {
    XmSongSpec spec;
    Sheet(int rows, int channels = 1, int patterns = 1, std::vector<uint8_t> orders = {0}) {
        spec.channels = channels;
        spec.speed = effect_speed;
        spec.bpm = effect_bpm;
        spec.orders = std::move(orders);
        for (int p = 0; p < patterns; p++)
            spec.patterns.push_back(XmPatternSpec{rows, std::vector<PatternCell>(size_t(rows * channels)), {}, false});
        spec.instruments = instruments();
    }
    PatternCell& at(int row, int channel = 0, int pattern = 0) {
        return spec.patterns[size_t(pattern)].cells[size_t(row * spec.channels + channel)];
    }
};

// What a control strips: effect types (0..0x23; arpeggio only with a parameter), the
// extended effects as 0x100 + x, the volume column's commands as 0x200 + high nibble.
constexpr int ext(int x) { return 0x100 + x; }
constexpr int vol(int x) { return 0x200 + x; }

XmSongSpec strip(XmSongSpec spec, const std::set<int>& codes) {
    for (XmPatternSpec& p : spec.patterns)
        for (PatternCell& c : p.cells) {
            int code = c.effect == 0x0E ? ext(c.param >> 4) : c.effect;
            if ((c.effect != 0 || c.param != 0) && codes.count(code)) c.effect = c.param = 0;
            if (c.volume >= 0x60 && codes.count(vol(c.volume >> 4))) c.volume = 0;
        }
    return spec;
}

std::vector<EffectModule> build() {
    std::vector<EffectModule> out;
    auto add = [&](const char* name, const char* what, const XmSongSpec& spec, const std::set<int>& codes,
                   bool both_tables) {
        out.push_back({name, what, spec, strip(spec, codes)});
        if (both_tables) {
            EffectModule amiga = out.back();
            amiga.name += "_amiga";
            amiga.what += " (Amiga frequency table)";
            amiga.spec.flags = 0;
            amiga.control.flags = 0;
            out.push_back(amiga);
        }
    };

    {   // Axy: down 2 a tick from memory for 8 rows, then up 2 a tick.
        Sheet s(20);
        s.at(0) = cell(note_c4, ins_tone, 0x50, 0x0A, 0x02);
        for (int r = 1; r < 8; r++) s.at(r) = cell(0, 0, 0, 0x0A, 0x00);
        s.at(8) = cell(0, 0, 0, 0x0A, 0x20);
        for (int r = 9; r < 16; r++) s.at(r) = cell(0, 0, 0, 0x0A, 0x00);
        add("volume_slide", "Axy volume slide with memory", s.spec, {0x0A}, false);
    }
    {   // 3xx: up an octave at 32 units a tick (4 rows), down again at 64 (2 rows).
        Sheet s(24);
        s.at(0) = cell(note_c4, ins_pulse);
        s.at(8) = cell(note_c4 + 12, 0, 0, 0x03, 0x08);
        for (int r = 9; r < 16; r++) s.at(r) = cell(0, 0, 0, 0x03, 0x00);
        s.at(16) = cell(note_c4, 0, 0, 0x03, 0x10);
        for (int r = 17; r < 24; r++) s.at(r) = cell(0, 0, 0, 0x03, 0x00);
        add("tone_porta", "3xx tone portamento with memory", s.spec, {0x03}, true);
    }
    {   // The volume column's Mx: speed x * 16, memory shared with 3xx.
        Sheet s(24);
        s.at(0) = cell(note_c4, ins_pulse);
        s.at(8) = cell(note_c4 + 12, 0, 0xF1);
        for (int r = 9; r < 12; r++) s.at(r) = cell(0, 0, 0xF0);
        s.at(16) = cell(note_c4 - 12, 0, 0, 0x03, 0x20);
        for (int r = 17; r < 24; r++) s.at(r) = cell(0, 0, 0xF0);
        add("tone_porta_volume_column", "volume column Mx tone portamento", s.spec, {vol(0xF), 0x03}, true);
    }
    {   // 9xx: offsets of 256 (half a pulse), memory, 768 and 7424 frames.
        Sheet s(20);
        s.at(0) = cell(note_c4, ins_pulse, 0, 0x09, 0x00);
        s.at(4) = cell(note_c4, ins_pulse, 0, 0x09, 0x01);
        s.at(8) = cell(note_c4, ins_pulse, 0, 0x09, 0x00);
        s.at(12) = cell(note_c4, ins_pulse, 0, 0x09, 0x03);
        s.at(16) = cell(note_c4, ins_pulse, 0, 0x09, 0x1D);
        add("sample_offset", "9xx sample offset with memory", s.spec, {0x09}, false);
    }
    // Rows whose levels differ, so that a change of timing shows in the level.
    auto levelled_rows = [](Sheet& s, int pattern, int rows, int seed) {
        for (int r = 0; r < rows; r++)
            s.at(r, 0, pattern) = cell(note_c4 + (r % 3) * 4, ins_enveloped, 0x10 + ((r * 7 + seed * 13) % 49));
    };
    {   // Dxx: from order 0 row 5 to order 1 row 12 (decimal).
        Sheet s(16, 1, 2, {0, 1});
        levelled_rows(s, 0, 16, 0);
        levelled_rows(s, 1, 16, 1);
        s.at(5, 0, 0).effect = 0x0D;
        s.at(5, 0, 0).param = 0x12;
        add("pattern_break", "Dxx pattern break to a decimal row", s.spec, {0x0D}, false);
    }
    {   // Bxx: order 0 row 3 jumps to order 2; order 2 row 7 back to order 0: the song ends.
        Sheet s(8, 1, 3, {0, 1, 2});
        for (int p = 0; p < 3; p++) levelled_rows(s, p, 8, p);
        s.at(3, 0, 0).effect = 0x0B;
        s.at(3, 0, 0).param = 0x02;
        s.at(7, 0, 2).effect = 0x0B;
        s.at(7, 0, 2).param = 0x00;
        add("position_jump", "Bxx position jump; a jump back ends the song", s.spec, {0x0B}, false);
    }
    {   // Cxx: 16, 48, 8, 64, 0, and 80 clamped to 64.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_tone);
        const int levels[] = {0x10, 0x30, 0x08, 0x40, 0x00, 0x50};
        for (int i = 0; i < 6; i++) s.at(2 + 2 * i) = cell(0, 0, 0, 0x0C, levels[i]);
        add("set_volume", "Cxx set volume", s.spec, {0x0C}, false);
    }
    {   // 1xx and 2xx, each with its own memory.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_pulse, 0, 0x01, 0x04);
        for (int r = 1; r < 4; r++) s.at(r) = cell(0, 0, 0, 0x01, 0x00);
        s.at(4) = cell(0, 0, 0, 0x02, 0x08);
        for (int r = 5; r < 8; r++) s.at(r) = cell(0, 0, 0, 0x02, 0x00);
        for (int r = 8; r < 12; r++) s.at(r) = cell(0, 0, 0, 0x01, r == 8 ? 0x06 : 0x00);
        add("porta_up_down", "1xx and 2xx portamento with memory", s.spec, {0x01, 0x02}, true);
    }
    {   // 4xy: speed 1 depth 15 from memory, then speed 2 depth 8.
        Sheet s(24);
        s.at(0) = cell(note_c4, ins_pulse, 0, 0x04, 0x1F);
        for (int r = 1; r < 12; r++) s.at(r) = cell(0, 0, 0, 0x04, 0x00);
        s.at(12) = cell(0, 0, 0, 0x04, 0x28);
        for (int r = 13; r < 24; r++) s.at(r) = cell(0, 0, 0, 0x04, 0x00);
        add("vibrato", "4xy vibrato with memory", s.spec, {0x04}, true);
    }
    {   // The volume column's Sx and Vx.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_pulse, 0xA1);
        for (int r = 1; r < 16; r++) s.at(r) = cell(0, 0, 0xBF);
        add("vibrato_volume_column", "volume column Sx and Vx vibrato", s.spec, {vol(0xA), vol(0xB)}, true);
    }
    {   // 6xy: the vibrato goes on while the volume slides down 2 a tick.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_pulse, 0x50, 0x04, 0x4C);
        for (int r = 1; r < 8; r++) s.at(r) = cell(0, 0, 0, 0x06, 0x02);
        add("vibrato_volume_slide", "6xy vibrato and volume slide", s.spec, {0x06}, true);
    }
    {   // 5xy: the portamento goes on while the volume slides down 1 a tick.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_pulse);
        s.at(2) = cell(note_c4 + 12, 0, 0, 0x03, 0x06);
        for (int r = 3; r < 12; r++) s.at(r) = cell(0, 0, 0, 0x05, 0x01);
        add("tone_porta_volume_slide", "5xy tone portamento and volume slide", s.spec, {0x05}, true);
    }
    {   // 7xy: speed 4 depth 15, then speed 8.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_tone, 0x30, 0x07, 0x4F);
        for (int r = 1; r < 8; r++) s.at(r) = cell(0, 0, 0, 0x07, 0x00);
        s.at(8) = cell(0, 0, 0, 0x07, 0x8F);
        for (int r = 9; r < 14; r++) s.at(r) = cell(0, 0, 0, 0x07, 0x00);
        add("tremolo", "7xy tremolo with memory", s.spec, {0x07}, false);
    }
    {   // 8xx, the volume column's Px, Pxy both ways, the volume column's Lx and Rx. The
        // positions stay within 64..192, where the level of the mono mix hardly depends on
        // the pan law (linear here, a square root in FastTracker 2).
        Sheet s(20);
        s.at(0) = cell(note_c4, ins_tone, 0, 0x08, 0x40);
        s.at(2) = cell(0, 0, 0, 0x08, 0xC0);
        s.at(4) = cell(0, 0, 0xC8);
        s.at(6) = cell(0, 0, 0, 0x19, 0x04);
        for (int r = 7; r < 9; r++) s.at(r) = cell(0, 0, 0, 0x19, 0x00);
        s.at(10) = cell(0, 0, 0, 0x19, 0x40);
        for (int r = 11; r < 13; r++) s.at(r) = cell(0, 0, 0, 0x19, 0x00);
        s.at(14) = cell(0, 0, 0xD4);
        s.at(15) = cell(0, 0, 0xD4);
        s.at(16) = cell(0, 0, 0xE6);
        s.at(17) = cell(0, 0, 0xE6);
        add("panning", "8xx, Pxy and the volume column's panning and slides", s.spec,
            {0x08, 0x19, vol(0xC), vol(0xD), vol(0xE)}, false);
    }
    {   // EDx: notes 3, 5 and 1 ticks late; ED0 plays at once.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_enveloped, 0, 0x0E, 0xD3);
        s.at(4) = cell(note_c4 + 5, ins_enveloped, 0, 0x0E, 0xD5);
        s.at(8) = cell(note_c4, ins_enveloped, 0, 0x0E, 0xD1);
        s.at(12) = cell(note_c4 + 7, ins_enveloped, 0, 0x0E, 0xD0);
        add("note_delay", "EDx note delay", s.spec, {ext(0xD)}, false);
    }
    {   // E9x: every 3, 2 and 4 ticks, on a decaying sample.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_pluck, 0, 0x0E, 0x93);
        s.at(1) = cell(0, 0, 0, 0x0E, 0x93);
        s.at(4) = cell(note_c4, ins_pluck, 0, 0x0E, 0x92);
        s.at(8) = cell(note_c4, ins_pluck, 0, 0x0E, 0x94);
        s.at(9) = cell(0, 0, 0, 0x0E, 0x94);
        add("retrig", "E9x retrigger", s.spec, {ext(0x9)}, false);
    }
    {   // Rxy: every 3 ticks, then 2 down each time, then times 3/2.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_pluck, 0x40, 0x1B, 0x83);
        for (int r = 1; r < 4; r++) s.at(r) = cell(0, 0, 0, 0x1B, 0x00);
        s.at(4) = cell(0, 0, 0, 0x1B, 0x52);
        for (int r = 5; r < 8; r++) s.at(r) = cell(0, 0, 0, 0x1B, 0x00);
        s.at(8) = cell(note_c4, ins_pluck, 0x14, 0x1B, 0xE3);
        for (int r = 9; r < 12; r++) s.at(r) = cell(0, 0, 0, 0x1B, 0x00);
        add("multi_retrig", "Rxy multi retrigger with volume change", s.spec, {0x1B}, false);
    }
    {   // EBx, EAx with memory, the volume column's fine slides.
        Sheet s(20);
        s.at(0) = cell(note_c4, ins_tone, 0x50);
        for (int r = 1; r < 9; r++) s.at(r) = cell(0, 0, 0, 0x0E, r == 1 ? 0xB6 : 0xB0);
        for (int r = 9; r < 13; r++) s.at(r) = cell(0, 0, 0, 0x0E, r == 9 ? 0xA8 : 0xA0);
        for (int r = 13; r < 16; r++) s.at(r) = cell(0, 0, 0x8C);
        for (int r = 16; r < 19; r++) s.at(r) = cell(0, 0, 0x9A);
        add("fine_volume", "EAx and EBx fine volume slides, volume column 8x and 9x", s.spec,
            {ext(0xA), ext(0xB), vol(0x8), vol(0x9)}, false);
    }
    {   // Gxx and Hxy over two channels.
        Sheet s(16, 2);
        s.at(0, 0) = cell(note_c4, ins_tone);
        s.at(0, 1) = cell(note_c4 + 7, ins_tone);
        s.at(2, 0) = cell(0, 0, 0, 0x10, 0x10);
        s.at(4, 0) = cell(0, 0, 0, 0x10, 0x40);
        s.at(6, 1) = cell(0, 0, 0, 0x11, 0x02);
        for (int r = 7; r < 10; r++) s.at(r, 1) = cell(0, 0, 0, 0x11, 0x00);
        s.at(10, 0) = cell(0, 0, 0, 0x11, 0x30);
        for (int r = 11; r < 13; r++) s.at(r, 0) = cell(0, 0, 0, 0x11, 0x00);
        add("global_volume", "Gxx and Hxy global volume", s.spec, {0x10, 0x11}, false);
    }
    {   // ECx: cut after 1, 3 and 5 ticks, and at once.
        Sheet s(12);
        s.at(0) = cell(note_c4, ins_tone, 0, 0x0E, 0xC1);
        s.at(2) = cell(note_c4, ins_tone, 0, 0x0E, 0xC3);
        s.at(4) = cell(note_c4, ins_tone, 0, 0x0E, 0xC5);
        s.at(6) = cell(note_c4, ins_tone, 0, 0x0E, 0xC0);
        s.at(8) = cell(note_c4, ins_tone);
        add("note_cut", "ECx note cut", s.spec, {ext(0xC)}, false);
    }
    {   // E1x and E2x with their memories.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_pulse);
        for (int r = 1; r < 9; r++) s.at(r) = cell(0, 0, 0, 0x0E, r == 1 ? 0x1F : 0x10);
        for (int r = 9; r < 13; r++) s.at(r) = cell(0, 0, 0, 0x0E, r == 9 ? 0x2F : 0x20);
        add("fine_porta", "E1x and E2x fine portamento with memory", s.spec, {ext(0x1), ext(0x2)}, true);
    }
    {   // X1x and X2x.
        Sheet s(32);
        s.at(0) = cell(note_c4, ins_pulse);
        for (int r = 1; r < 24; r++) s.at(r) = cell(0, 0, 0, 0x21, 0x1F);
        for (int r = 24; r < 32; r++) s.at(r) = cell(0, 0, 0, 0x21, 0x2A);
        add("extra_fine_porta", "X1x and X2x extra fine portamento", s.spec, {0x21}, true);
    }
    {   // E6x: rows 0..3 four times in all, then on.
        Sheet s(8);
        levelled_rows(s, 0, 8, 2);
        s.at(0).effect = 0x0E;
        s.at(0).param = 0x60;
        s.at(3).effect = 0x0E;
        s.at(3).param = 0x63;
        add("pattern_loop", "E6x pattern loop", s.spec, {ext(0x6)}, false);
    }
    {   // EEx: row 2 four times, row 5 twice.
        Sheet s(8);
        levelled_rows(s, 0, 8, 3);
        s.at(2).effect = 0x0E;
        s.at(2).param = 0xE3;
        s.at(5).effect = 0x0E;
        s.at(5).param = 0xE1;
        add("pattern_delay", "EEx pattern delay", s.spec, {ext(0xE)}, false);
    }
    {   // 0xy at speeds 6, 5 and 3.
        Sheet s(24);
        s.at(0) = cell(note_c4, ins_pulse, 0, 0x00, 0x47);
        for (int r = 1; r < 8; r++) s.at(r) = cell(0, 0, 0, 0x00, 0x47);
        s.at(8) = cell(0, 0, 0, 0x0F, 0x05);
        for (int r = 9; r < 16; r++) s.at(r) = cell(0, 0, 0, 0x00, 0x3C);
        s.at(16) = cell(0, 0, 0, 0x0F, 0x03);
        for (int r = 17; r < 24; r++) s.at(r) = cell(0, 0, 0, 0x00, 0x59);
        add("arpeggio", "0xy arpeggio at speeds 6, 5 and 3", s.spec, {0x00}, true);
    }
    {   // Kxx on tick 3, K00, and the key-off note.
        Sheet s(24);
        for (int r = 0; r < 24; r += 8) s.at(r) = cell(note_c4, ins_enveloped);
        s.at(4) = cell(0, 0, 0, 0x14, 0x03);
        s.at(12) = cell(0, 0, 0, 0x14, 0x00);
        s.at(20) = cell(97);
        add("key_off", "Kxx key-off on its tick", s.spec, {0x14}, false);
    }
    {   // Lxx: the envelope moved past its sustain point, and back to its start.
        Sheet s(24);
        s.at(0) = cell(note_c4, ins_enveloped);
        s.at(6) = cell(0, 0, 0, 0x15, 0x20);
        s.at(12) = cell(note_c4, ins_enveloped);
        s.at(16) = cell(0, 0, 0, 0x15, 0x04);
        add("envelope_position", "Lxx envelope position", s.spec, {0x15}, false);
    }
    {   // The volume column's 6x and 7x on every tick but the first.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_tone, 0x50);
        for (int r = 1; r < 6; r++) s.at(r) = cell(0, 0, 0x62);
        for (int r = 6; r < 10; r++) s.at(r) = cell(0, 0, 0x73);
        add("volume_column_slides", "volume column 6x and 7x slides", s.spec, {vol(0x6), vol(0x7)}, false);
    }
    {   // Txy: on 3 ticks, off 2; then on 1, off 4.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_tone, 0, 0x1D, 0x21);
        for (int r = 1; r < 6; r++) s.at(r) = cell(0, 0, 0, 0x1D, 0x00);
        s.at(6) = cell(0, 0, 0, 0x1D, 0x03);
        for (int r = 7; r < 12; r++) s.at(r) = cell(0, 0, 0, 0x1D, 0x00);
        add("tremor", "Txy tremor with memory", s.spec, {0x1D}, false);
    }
    {   // E4x: the vibrato as ramp, then as square.
        Sheet s(24);
        s.at(0) = cell(note_c4, ins_pulse, 0, 0x0E, 0x41);
        for (int r = 1; r < 12; r++) s.at(r) = cell(0, 0, 0, 0x04, r == 1 ? 0x1F : 0x00);
        s.at(12) = cell(0, 0, 0, 0x0E, 0x42);
        for (int r = 13; r < 24; r++) s.at(r) = cell(0, 0, 0, 0x04, 0x00);
        add("vibrato_waveform", "E4x vibrato waveform", s.spec, {ext(0x4)}, true);
    }
    {   // E5x: a semitone down, 7/8 of a semitone up, none.
        Sheet s(24);
        s.at(0) = cell(note_c4, ins_pulse, 0, 0x0E, 0x50);
        s.at(8) = cell(note_c4, ins_pulse, 0, 0x0E, 0x5F);
        s.at(16) = cell(note_c4, ins_pulse, 0, 0x0E, 0x58);
        add("finetune", "E5x set finetune", s.spec, {ext(0x5)}, true);
    }
    {   // E3x: the portamento in semitone steps.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_pulse, 0, 0x0E, 0x31);
        s.at(1) = cell(note_c4 + 12, 0, 0, 0x03, 0x03);
        for (int r = 2; r < 16; r++) s.at(r) = cell(0, 0, 0, 0x03, 0x00);
        add("glissando", "E3x glissando", s.spec, {ext(0x3)}, true);
    }
    {   // A one-point volume envelope holds its value; key-off starts the fadeout.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_one_point);
        s.at(4) = cell(97);
        s.at(8) = cell(note_c4, ins_one_point);
        XmSongSpec control = s.spec;
        control.instruments[ins_one_point - 1].volume_envelope.type = 0;
        out.push_back({"one_point_envelope", "one-point volume envelope", s.spec, control});
    }
    {   // The panning envelope under 8xx.
        Sheet s(16);
        s.at(0) = cell(note_c4, ins_panned, 0, 0x08, 0x60);
        s.at(8) = cell(0, 0, 0, 0x08, 0xC0);
        add("panning_envelope", "8xx with a panning envelope", s.spec, {0x08}, false);
    }
    return out;
}

}  // namespace

std::vector<EffectModule> effect_modules() { return build(); }

const EffectModule& effect_module(const std::string& name) {
    static const std::vector<EffectModule> all = build();
    for (const EffectModule& m : all)
        if (m.name == name) return m;
    std::fprintf(stderr, "no effect module named %s\n", name.c_str());
    std::abort();
}

XmSongSpec strip_effects(XmSongSpec spec) {
    std::set<int> all;
    for (int t = 0; t < 0x24; t++)
        if (t != 0x0E && t != 0x0F) all.insert(t);
    for (int x = 0; x < 16; x++) all.insert(ext(x));
    for (int x = 6; x < 16; x++) all.insert(vol(x));
    return strip(std::move(spec), all);
}
