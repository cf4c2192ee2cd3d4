// The per-effect modules (tests/music/effect_modules.cpp), each played by the replay and
// checked against what its effect must do: pitch, volume, panning or row timing at named
// ticks, and its control (the module with the effect stripped) without it. Every module
// has speed 6, so row r, tick t is tick 6 r + t of the song until a flow effect acts.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "music/player_internal.h"
#include "tests/music/effect_modules.h"

namespace {

struct Play {
    Song* song = nullptr;
    int done = 0;   // ticks played
    explicit Play(const XmSongSpec& spec) {
        player_set_output_format(44100);
        song = load_xm_bytes(build_xm(spec));
        if (song) reset_replay(song);
    }
    explicit Play(const std::string& name, bool control = false)
        : Play(control ? effect_module(name).control : effect_module(name).spec) {}
    ~Play() { player_free(song); }
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;
    void tick() {
        song_tick(song);
        done++;
    }
    // Plays up to and including tick t of row r (in a module without flow effects).
    Play& at(int r, int t) {
        int target = r * effect_speed + t + 1;
        EXPECT_LE(done, target) << "ticks go forward only";
        while (done < target) tick();
        return *this;
    }
    Channel& ch(int c = 0) const { return channel_table()[c]; }
    double hz(int c = 0) const {
        const Voice* v = ch(c).voice;
        return (v->step_int + v->step_frac / 4294967296.0) * 44100.0;
    }
    double semitones(int c = 0) const { return 12.0 * std::log2(hz(c) / 8363.0); }
    int effective_period(int c = 0) const { return ch(c).period - ch(c).period_offset; }
    bool sounding(int c = 0) const { return ch(c).voice->sample && ch(c).voice->volume > 0; }
    // Plays until the song ends once through; returns the ticks it took.
    int ticks_to_end(int limit = 10000) {
        while (song->wrap_count == 0 && done < limit) tick();
        return done - 1;   // the tick that found the end belongs to the next pass
    }
};

}  // namespace

TEST(Effects, EveryModuleLoadsAndHasAControlThatDiffers) {
    std::vector<EffectModule> all = effect_modules();
    EXPECT_GE(all.size(), 40u);
    for (const EffectModule& m : all) {
        EXPECT_NE(build_xm(m.spec), build_xm(m.control)) << m.name;
        Play p(m.spec);
        EXPECT_NE(p.song, nullptr) << m.name;
    }
}

TEST(Effects, VolumeSlideAxyWithMemory) {
    Play p("volume_slide");
    EXPECT_EQ(p.at(0, 0).ch().volume, 64);   // no slide on the first tick
    EXPECT_EQ(p.at(0, 1).ch().volume, 62);
    EXPECT_EQ(p.at(0, 5).ch().volume, 54);
    EXPECT_EQ(p.at(1, 0).ch().volume, 54);
    EXPECT_EQ(p.at(1, 5).ch().volume, 44);   // A00 slides with the last parameter
    EXPECT_EQ(p.at(7, 5).ch().volume, 0);    // not below 0
    EXPECT_EQ(p.at(8, 5).ch().volume, 10);   // A20: up 2 a tick
    EXPECT_EQ(p.at(15, 5).ch().volume, 64);  // not above 64
    Play c("volume_slide", true);
    EXPECT_EQ(c.at(7, 5).ch().volume, 64);
}

TEST(Effects, TonePortamentoInBothTables) {
    Play p("tone_porta");
    p.at(7, 5);
    const Voice* voice = p.ch().voice;
    EXPECT_EQ(p.at(8, 0).ch().period, 4608);   // the note is the target, not a new note
    EXPECT_EQ(p.ch().voice, voice);
    EXPECT_EQ(p.ch().porta_target, 3840);
    EXPECT_EQ(p.at(8, 1).ch().period, 4608 - 32);   // 308: 8 * 4 units a tick
    EXPECT_EQ(p.at(11, 5).ch().period, 4608 - 32 * 20);   // 300 goes on at the same speed
    EXPECT_EQ(p.at(12, 4).ch().period, 3840);   // reached, never passed
    EXPECT_EQ(p.at(15, 5).ch().period, 3840);
    EXPECT_NEAR(p.hz(), 16726.0, 2.0);
    EXPECT_EQ(p.at(17, 5).ch().period, 3840 + 64 * 10);   // 310 down again, 64 a tick
    EXPECT_EQ(p.at(18, 2).ch().period, 4608);
    EXPECT_EQ(p.ch().voice, voice);

    Play a("tone_porta_amiga");
    EXPECT_EQ(a.at(8, 0).ch().period, 1712);
    EXPECT_EQ(a.at(8, 1).ch().period, 1712 - 32);
    EXPECT_NEAR(a.at(15, 5).hz(), 16726.0, 2.0);   // period 856
    EXPECT_EQ(a.ch().period, 856);
    EXPECT_NEAR(a.at(23, 5).hz(), 8363.0, 2.0);

    Play c("tone_porta", true);   // stripped: C-5 is a new note at once
    EXPECT_EQ(c.at(8, 0).ch().period, 3840);
}

TEST(Effects, TonePortamentoOfTheVolumeColumn) {
    Play p("tone_porta_volume_column");
    EXPECT_EQ(p.at(8, 0).ch().period, 4608);
    EXPECT_EQ(p.at(8, 1).ch().period, 4608 - 64);   // M1: speed 16, 64 units a tick
    EXPECT_EQ(p.at(10, 2).ch().period, 3840);       // 12 ticks to the octave
    EXPECT_EQ(p.at(16, 1).ch().period, 3840 + 128);  // 320 sets the shared memory, M0 uses it
    EXPECT_EQ(p.at(17, 1).ch().period, 3840 + 128 * 6);
    Play a("tone_porta_volume_column_amiga");
    EXPECT_NEAR(a.at(15, 5).hz(), 16726.0, 2.0);
}

TEST(Effects, SampleOffsetWithMemoryAndPastTheEnd) {
    Play p("sample_offset");
    EXPECT_EQ(p.at(0, 0).ch().voice->pos_int, 0u);
    EXPECT_EQ(p.at(4, 0).ch().voice->pos_int, 256u);
    EXPECT_EQ(p.at(8, 0).ch().voice->pos_int, 256u);   // 900: the last offset again
    EXPECT_EQ(p.at(12, 0).ch().voice->pos_int, 768u);
    EXPECT_EQ(p.at(16, 0).ch().voice->pos_int, 7424u);
    Play c("sample_offset", true);
    EXPECT_EQ(c.at(4, 0).ch().voice->pos_int, 0u);

    // Past the end of the sample the note does not sound (FastTracker 2).
    XmSongSpec spec = effect_module("sample_offset").spec;
    spec.patterns[0].cells[4] = cell(note_c4, ins_pulse, 0, 0x09, 0x40);   // 16 384 > 8192 frames
    Play past(spec);
    EXPECT_EQ(past.at(4, 0).ch().voice->sample, nullptr);
}

TEST(Effects, PatternBreakToADecimalRow) {
    Play p("pattern_break");
    p.at(5, 5);
    EXPECT_EQ(p.song->order_index, 0);
    EXPECT_EQ(p.song->row, 5);
    p.tick();
    EXPECT_EQ(p.song->order_index, 1);
    EXPECT_EQ(p.song->row, 12);   // D12 is row 12, not 18
    Play q("pattern_break");
    EXPECT_EQ(q.ticks_to_end(), (6 + 4) * effect_speed);
    Play c("pattern_break", true);
    EXPECT_EQ(c.ticks_to_end(), 32 * effect_speed);
}

TEST(Effects, PositionJumpAndTheEndOfTheSong) {
    Play p("position_jump");
    p.at(3, 5);
    p.tick();
    EXPECT_EQ(p.song->order_index, 2);
    EXPECT_EQ(p.song->row, 0);
    // Order 2 ends with B00: back to a row already played, so the song ends there.
    Play q("position_jump");
    EXPECT_EQ(q.ticks_to_end(), (4 + 8) * effect_speed);
    EXPECT_EQ(q.song->order_index, 0);
    EXPECT_EQ(q.song->row, 0);
    Play c("position_jump", true);
    EXPECT_EQ(c.ticks_to_end(), 24 * effect_speed);
}

TEST(Effects, SetVolumeCxx) {
    Play p("set_volume");
    const int expected[] = {16, 48, 8, 64, 0, 64};   // C50 is clamped to 64
    for (int i = 0; i < 6; i++) EXPECT_EQ(p.at(2 + 2 * i, 0).ch().volume, expected[i]) << i;
    Play c("set_volume", true);
    EXPECT_EQ(c.at(10, 0).ch().volume, 64);
}

TEST(Effects, PortamentoUpAndDownInBothTables) {
    for (const char* name : {"porta_up_down", "porta_up_down_amiga"}) {
        Play p(name);
        const int start = p.at(0, 0).ch().period;
        EXPECT_EQ(start, std::string(name).ends_with("amiga") ? 1712 : 4608);
        EXPECT_EQ(p.at(0, 1).ch().period, start - 16) << name;   // 104: 4 * 4 units a tick
        EXPECT_EQ(p.at(3, 5).ch().period, start - 16 * 20) << name;
        EXPECT_EQ(p.at(4, 1).ch().period, start - 320 + 32) << name;   // 208
        EXPECT_EQ(p.at(7, 5).ch().period, start - 320 + 32 * 20) << name;
        EXPECT_EQ(p.at(8, 5).ch().period, start + 320 - 24 * 5) << name;   // 106
        EXPECT_EQ(p.at(11, 5).ch().period, start + 320 - 24 * 20) << name;
    }
    // The two have separate memories: 100 after 208 slides up by 4 again.
    XmSongSpec spec = effect_module("porta_up_down").spec;
    spec.patterns[0].cells[8] = cell(0, 0, 0, 0x01, 0x00);
    Play p(spec);
    const int before = p.at(8, 1).ch().period;
    EXPECT_EQ(p.at(8, 2).ch().period, before - 16);
}

TEST(Effects, VibratoStartsDownwardAndHoldsItsPhaseOnTheFirstTick) {
    for (const char* name : {"vibrato", "vibrato_amiga"}) {
        Play p(name);
        EXPECT_EQ(p.at(0, 1).ch().vibrato_offset, 0) << name;    // position 0
        EXPECT_EQ(p.at(0, 2).ch().vibrato_offset, -11) << name;  // sine 24 * depth 15 / 32, pitch down
        EXPECT_LT(p.hz(), 8363.0) << name;
        EXPECT_EQ(p.at(0, 5).ch().vibrato_offset, -45) << name;  // 97 * 15 / 32
        EXPECT_EQ(p.at(1, 0).ch().vibrato_offset, -56) << name;  // first tick: the next step, not advanced
        EXPECT_EQ(p.at(1, 1).ch().vibrato_offset, -56) << name;
        EXPECT_EQ(p.at(1, 2).ch().vibrato_offset, -66) << name;
        EXPECT_EQ(p.at(6, 3).ch().vibrato_offset, 0) << name;    // half a cycle: 32 steps of speed 1
        EXPECT_GT(p.at(7, 0).ch().vibrato_offset, 0) << name;    // second half: pitch up
    }
    Play c("vibrato", true);
    EXPECT_EQ(c.at(1, 0).ch().vibrato_offset, 0);
    // Without vibrato on the row, the pitch returns to the note.
    XmSongSpec spec = effect_module("vibrato").spec;
    spec.patterns[0].cells[2] = cell(0, 0, 0, 0, 0);
    Play q(spec);
    EXPECT_EQ(q.at(2, 3).ch().vibrato_offset, 0);
    EXPECT_NEAR(q.hz(), 8363.0, 1.0);
}

TEST(Effects, VibratoOfTheVolumeColumn) {
    Play p("vibrato_volume_column");
    EXPECT_EQ(p.at(0, 5).ch().vibrato_offset, 0);       // S1 sets the speed only
    EXPECT_EQ(p.at(1, 2).ch().vibrato_offset, -11);     // V15: depth 15 at speed 1
    Play c("vibrato_volume_column", true);
    EXPECT_EQ(c.at(1, 2).ch().vibrato_offset, 0);
}

TEST(Effects, VibratoAndTonePortamentoWithVolumeSlide) {
    Play v("vibrato_volume_slide");
    EXPECT_EQ(v.at(1, 0).ch().volume, 64);
    EXPECT_EQ(v.at(1, 5).ch().volume, 54);
    EXPECT_NE(v.ch().vibrato_offset, 0);   // 600: the vibrato goes on with its memory
    Play t("tone_porta_volume_slide");
    EXPECT_EQ(t.at(3, 1).ch().period, 4608 - 24 * 6);   // 306 for 5 ticks, then 500 goes on
    EXPECT_EQ(t.ch().volume, 63);
    Play ta("tone_porta_volume_slide_amiga");
    EXPECT_NEAR(ta.at(11, 5).hz(), 16726.0, 2.0);
}

TEST(Effects, TremoloMovesTheVolumeNotTheChannelVolume) {
    int plain = 0;
    {
        Play c("tremolo", true);
        plain = c.at(0, 2).ch().voice->volume;
    }
    Play p("tremolo");
    EXPECT_EQ(p.at(0, 1).ch().tremolo_delta, 0);
    EXPECT_EQ(p.at(0, 2).ch().tremolo_delta, 22);   // sine 97 * depth 15 / 64, up first
    EXPECT_EQ(p.ch().volume, 32);
    EXPECT_GT(p.ch().voice->volume, plain);
}

TEST(Effects, PanningCommands) {
    Play p("panning");
    struct At { int row, tick, panning; };
    const At checks[] = {{0, 0, 64},   {2, 0, 192},  {4, 0, 128},  {6, 0, 128}, {6, 5, 108}, {8, 5, 68},
                         {10, 5, 88},  {12, 5, 128}, {14, 0, 128}, {15, 5, 88}, {17, 5, 148}};
    for (const At& a : checks) {
        EXPECT_EQ(p.at(a.row, a.tick).ch().panning, a.panning) << a.row << " " << a.tick;
        EXPECT_EQ(p.ch().voice->panning, a.panning) << a.row << " " << a.tick;
    }
    Play c("panning", true);
    EXPECT_EQ(c.at(2, 0).ch().voice->panning, 64);
}

TEST(Effects, PanningEnvelopeUnder8xx) {
    Play p("panning_envelope");
    EXPECT_EQ(p.at(0, 0).ch().voice->panning, 0);    // 96 + 3 * (0 - 32)
    EXPECT_NEAR(p.at(4, 0).ch().voice->panning, 96, 3);   // envelope near the centre
    EXPECT_GE(p.at(8, 0).ch().voice->panning, 250);        // C0: factor 2, envelope near 64
}

TEST(Effects, NoteDelay) {
    Play p("note_delay");
    EXPECT_FALSE(p.at(0, 2).ch().voice->sample);
    EXPECT_TRUE(p.at(0, 3).ch().voice->sample);
    EXPECT_EQ(p.at(4, 4).ch().period, 4608);         // the old note until tick 5
    EXPECT_EQ(p.at(4, 5).ch().period, 4608 - 5 * 64);
    EXPECT_EQ(p.at(8, 0).ch().period, 4608 - 5 * 64);
    EXPECT_EQ(p.at(8, 1).ch().period, 4608);
    EXPECT_EQ(p.at(12, 0).ch().period, 4608 - 7 * 64);   // ED0: at once
    Play c("note_delay", true);
    EXPECT_TRUE(c.at(0, 0).ch().voice->sample);
}

// The ticks in [first, last] on which channel 0 started its note again.
static std::vector<int> restarts(Play& p, int first, int last) {
    std::vector<int> out;
    for (int t = 0; t <= last; t++) {
        const Voice* before = p.ch().voice;
        const Sample* playing = before->sample;
        p.tick();
        if (t >= first && (p.ch().voice != before || (!playing && p.ch().voice->sample))) out.push_back(t);
    }
    return out;
}

TEST(Effects, RetriggerE9x) {
    Play p("retrig");
    EXPECT_EQ(restarts(p, 0, 11), (std::vector<int>{0, 3, 9}));   // E93 on rows 0 and 1: ticks 3 of each row
    Play q("retrig");
    EXPECT_EQ(restarts(q, 24, 29), (std::vector<int>{24, 26, 28}));   // E92
    Play c("retrig", true);
    EXPECT_EQ(restarts(c, 0, 11), (std::vector<int>{0}));
}

TEST(Effects, MultiRetriggerRxy) {
    Play p("multi_retrig");
    // R83: every 3 ticks, counted across rows, the first tick of a row without a note included.
    EXPECT_EQ(restarts(p, 0, 13), (std::vector<int>{0, 3, 6, 9, 12}));
    EXPECT_EQ(p.ch().volume, 48);   // x = 8: the volume stays
    Play v("multi_retrig");
    EXPECT_EQ(v.at(4, 0).ch().volume, 32);   // R52 on the first tick: the count had reached 2
    EXPECT_EQ(v.at(4, 2).ch().volume, 16);   // 16 down on every second tick
    EXPECT_EQ(v.at(5, 5).ch().volume, 0);
    EXPECT_EQ(v.at(8, 0).ch().volume, 4);
    EXPECT_EQ(v.at(8, 3).ch().volume, 6);         // RE3: times 3/2 every 3 ticks
    EXPECT_EQ(v.at(9, 0).ch().volume, 9);
    Play c("multi_retrig", true);
    EXPECT_EQ(restarts(c, 0, 13), (std::vector<int>{0}));
}

TEST(Effects, FineVolumeSlides) {
    Play p("fine_volume");
    struct At { int row, volume; };
    const At checks[] = {{1, 58}, {8, 16}, {9, 24}, {12, 48}, {15, 12}, {18, 42}};
    for (const At& a : checks) {
        EXPECT_EQ(p.at(a.row, 0).ch().volume, a.volume) << a.row;
        EXPECT_EQ(p.at(a.row, 5).ch().volume, a.volume) << a.row;   // the first tick only
    }
}

TEST(Effects, GlobalVolumeAndItsSlide) {
    Play p("global_volume");
    EXPECT_EQ(p.at(2, 0).song->global_volume, 16);
    const int quiet = p.ch(1).voice->volume;
    EXPECT_EQ(p.at(4, 0).song->global_volume, 64);
    EXPECT_GT(p.ch(1).voice->volume, quiet);   // on every channel
    EXPECT_EQ(p.at(6, 0).song->global_volume, 64);
    EXPECT_EQ(p.at(6, 5).song->global_volume, 54);
    EXPECT_EQ(p.at(9, 5).song->global_volume, 24);   // H00 from memory
    EXPECT_EQ(p.at(10, 5).song->global_volume, 39);
    EXPECT_EQ(p.at(12, 5).song->global_volume, 64);
    Play c("global_volume", true);
    EXPECT_EQ(c.at(9, 5).song->global_volume, 64);
}

TEST(Effects, NoteCut) {
    Play p("note_cut");
    EXPECT_EQ(p.at(0, 0).ch().volume, 64);
    EXPECT_EQ(p.at(0, 1).ch().volume, 0);
    EXPECT_EQ(p.at(2, 2).ch().volume, 64);
    EXPECT_EQ(p.at(2, 3).ch().volume, 0);
    EXPECT_EQ(p.at(4, 4).ch().volume, 64);
    EXPECT_EQ(p.at(4, 5).ch().volume, 0);
    EXPECT_EQ(p.at(6, 0).ch().volume, 0);   // EC0: at once
    EXPECT_FALSE(p.sounding());
    Play c("note_cut", true);
    EXPECT_EQ(c.at(0, 5).ch().volume, 64);
}

TEST(Effects, FineAndExtraFinePortamento) {
    for (const char* name : {"fine_porta", "fine_porta_amiga"}) {
        Play p(name);
        const int start = p.at(0, 0).ch().period;
        EXPECT_EQ(p.at(1, 0).ch().period, start - 60) << name;   // E1F: 15 * 4 on the first tick
        EXPECT_EQ(p.at(1, 5).ch().period, start - 60) << name;
        EXPECT_EQ(p.at(8, 5).ch().period, start - 60 * 8) << name;   // E10 from memory
        EXPECT_EQ(p.at(9, 0).ch().period, start - 60 * 7) << name;
        EXPECT_EQ(p.at(12, 0).ch().period, start - 60 * 4) << name;
    }
    for (const char* name : {"extra_fine_porta", "extra_fine_porta_amiga"}) {
        Play p(name);
        const int start = p.at(0, 0).ch().period;
        EXPECT_EQ(p.at(1, 0).ch().period, start - 15) << name;   // X1F: 15 units
        EXPECT_EQ(p.at(23, 5).ch().period, start - 15 * 23) << name;
        EXPECT_EQ(p.at(31, 5).ch().period, start - 15 * 23 + 10 * 8) << name;
    }
    // X10 keeps its own memory.
    XmSongSpec spec = effect_module("extra_fine_porta").spec;
    spec.patterns[0].cells[2] = cell(0, 0, 0, 0x21, 0x10);
    Play m(spec);
    EXPECT_EQ(m.at(2, 0).ch().period, 4608 - 30);
}

TEST(Effects, PatternLoop) {
    Play p("pattern_loop");
    std::vector<int> rows;
    while (p.song->wrap_count == 0 && p.done < 1000) {
        if (p.song->tick_counter == 0) {
            p.tick();
            if (p.song->wrap_count == 0) rows.push_back(p.song->row);
        } else {
            p.tick();
        }
    }
    const std::vector<int> expected = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(rows, expected);
    Play c("pattern_loop", true);
    EXPECT_EQ(c.ticks_to_end(), 8 * effect_speed);
}

TEST(Effects, PatternDelay) {
    Play p("pattern_delay");
    EXPECT_EQ(p.ticks_to_end(), (8 + 3 + 1) * effect_speed);
    Play q("pattern_delay");
    const Voice* voice = q.at(2, 0).ch().voice;
    for (int t = 0; t < 4 * effect_speed - 1; t++) q.tick();
    EXPECT_EQ(q.song->row, 2);            // still row 2, repeated three times
    EXPECT_EQ(q.ch().voice, voice);       // its note is not played again
    q.tick();
    EXPECT_EQ(q.song->row, 3);
}

TEST(Effects, ArpeggioInFastTracker2sOrderAtEachSpeed) {
    for (const char* name : {"arpeggio", "arpeggio_amiga"}) {
        Play p(name);
        const double near = std::string(name).ends_with("amiga") ? 0.05 : 0.01;   // Amiga periods are whole
        const double six[] = {0, 7, 4, 0, 7, 4};   // 047 at speed 6
        for (int t = 0; t < 6; t++) EXPECT_NEAR(p.at(1, t).semitones(), six[t], near) << name << " " << t;
        p.at(8, 4);   // F05 on row 8: rows of 5 ticks from there
        const double five[] = {0, 3, 0, 12, 3};   // 03C
        for (int t = 0; t < 5; t++) {
            p.tick();
            EXPECT_NEAR(p.semitones(), five[t], near) << name << " " << t;
        }
        for (int t = 0; t < 6 * 5 + 3; t++) p.tick();   // rows 10..15, then row 16 (F03): rows of 3 ticks
        const double three[] = {0, 9, 5};   // 059 on row 17
        for (int t = 0; t < 3; t++) {
            p.tick();
            EXPECT_NEAR(p.semitones(), three[t], near) << name << " " << t;
        }
    }
}

TEST(Effects, KeyOffOnItsTick) {
    Play p("key_off");
    EXPECT_EQ(p.at(4, 2).ch().key_off, 0);
    EXPECT_EQ(p.at(4, 3).ch().key_off, 1);   // K03: tick 3
    EXPECT_EQ(p.at(12, 0).ch().key_off, 1);  // K00: the first tick
    EXPECT_EQ(p.at(19, 5).ch().key_off, 0);
    EXPECT_EQ(p.at(20, 0).ch().key_off, 1);  // the key-off note
    Play c("key_off", true);
    EXPECT_EQ(c.at(7, 5).ch().key_off, 0);
}

TEST(Effects, EnvelopePosition) {
    Play p("envelope_position");
    EXPECT_EQ(p.at(5, 5).ch().volume_env.output, 24);   // held at the sustain point
    // L20: tick 32, past the sustain point, and the envelope's step of the same tick: 24 * 31 / 48.
    EXPECT_EQ(p.at(6, 0).ch().volume_env.output, 15);
    EXPECT_EQ(p.at(6, 5).ch().volume_env.output, 13);
    EXPECT_EQ(p.at(16, 0).ch().volume_env.output, 51);  // L04: tick 4 of the attack, then tick 5
    Play c("envelope_position", true);
    EXPECT_EQ(c.at(6, 5).ch().volume_env.output, 24);
}

TEST(Effects, VolumeColumnSlidesAfterTheFirstTick) {
    Play p("volume_column_slides");
    EXPECT_EQ(p.at(1, 0).ch().volume, 64);
    EXPECT_EQ(p.at(1, 5).ch().volume, 54);
    EXPECT_EQ(p.at(5, 5).ch().volume, 14);
    EXPECT_EQ(p.at(6, 0).ch().volume, 14);
    EXPECT_EQ(p.at(6, 5).ch().volume, 29);
    EXPECT_EQ(p.at(9, 5).ch().volume, 64);
}

TEST(Effects, Tremor) {
    Play p("tremor");
    // T21: on 3 ticks, off 2, counted on the ticks after the first; the first keeps the phase.
    const char* expected = "1111000111000111000111000111000111000";
    for (int t = 0; expected[t]; t++) {
        p.tick();
        EXPECT_EQ(p.ch().voice->volume > 0, expected[t] == '1') << "tick " << t;
    }
    // T03 from row 6: on 1, off 4; after the rows of Txy the note stays silent until a volume change.
    Play q("tremor");
    EXPECT_GT(q.at(6, 1).ch().voice->volume, 0);
    EXPECT_EQ(q.at(6, 2).ch().voice->volume, 0);
    EXPECT_EQ(q.at(15, 5).ch().voice->volume, 0);
}

TEST(Effects, VibratoWaveforms) {
    Play p("vibrato_waveform");   // E41: ramp, downward in pitch during the first half
    EXPECT_EQ(p.at(1, 2).ch().vibrato_offset, -(8 * 15 >> 5));
    EXPECT_EQ(p.at(1, 5).ch().vibrato_offset, -(32 * 15 >> 5));
    Play q("vibrato_waveform");   // E42 on row 12: square
    EXPECT_EQ(std::abs(q.at(13, 0).ch().vibrato_offset), 255 * 15 >> 5);
    EXPECT_EQ(std::abs(q.at(14, 3).ch().vibrato_offset), 255 * 15 >> 5);
}

TEST(Effects, FinetuneE5x) {
    for (const char* name : {"finetune", "finetune_amiga"}) {
        Play p(name);
        EXPECT_NEAR(p.at(0, 0).semitones(), -1.0, 0.02) << name;      // E50: -128
        EXPECT_NEAR(p.at(8, 0).semitones(), 112.0 / 128, 0.02) << name;  // E5F: +112
        EXPECT_NEAR(p.at(16, 0).semitones(), 0.0, 0.01) << name;       // E58: 0
    }
}

TEST(Effects, GlissandoInSemitones) {
    for (const char* name : {"glissando", "glissando_amiga"}) {
        Play p(name);
        const double near = std::string(name).ends_with("amiga") ? 0.05 : 0.01;   // Amiga periods are whole
        int steps = 0;
        for (int t = 0; t < 16 * effect_speed; t++) {
            p.tick();
            double s = p.semitones();
            EXPECT_NEAR(s, std::round(s), near) << name << " tick " << t;
            if (p.ch().period_offset != 0) steps++;
        }
        EXPECT_GT(steps, 0) << name;   // the slide itself is between semitones
        EXPECT_NEAR(p.semitones(), 12.0, near) << name;
    }
}

TEST(Effects, OnePointEnvelopeHoldsItsValue) {
    Play p("one_point_envelope");
    EXPECT_EQ(p.at(0, 1).ch().volume_env.output, 40);
    EXPECT_EQ(p.at(4, 0).ch().volume_env.output, 40);   // key-off: no cut
    EXPECT_TRUE(p.sounding());
    EXPECT_EQ(p.ch().fadeout_volume, 65536 - 1024);
    EXPECT_EQ(p.at(5, 0).ch().fadeout_volume, 65536 - 1024 * 7);
    Play c("one_point_envelope", true);   // the envelope off: the key-off silences the note
    EXPECT_FALSE(c.at(4, 0).sounding());
}
