// The replay sequencer: tempo, pitch, effects, envelopes and voice updates.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "music/player_internal.h"
#include "tests/music/xm_builder.h"

namespace {

// A loaded song with its replay reset, ticked by hand (no mixing).
struct Replay {
    // Stays null when load_xm_bytes refuses the module. reset_replay is then skipped, so a test
    // should check the pointer before it ticks.
    Song* song = nullptr;
    // The output rate is set before the song is loaded and reset, because tick lengths and voice
    // steps are both counted in output frames: at 44100 Hz and BPM 125 a tick lasts 882 frames.
    explicit Replay(const XmSongSpec& spec, uint32_t rate = 44100) {
        player_set_output_format(rate);
        song = load_xm_bytes(build_xm(spec));
        if (song) reset_replay(song);
    }
    ~Replay() { player_free(song); }
    void ticks(int n) {
        for (int i = 0; i < n; i++) song_tick(song);
    }
    // channel_table() takes no song, so the channels belong to the player and not to this Replay.
    // A test that builds a second Replay has to finish reading the first one's channels before
    // that.
    Channel& ch(int c) const { return channel_table()[c]; }
};

// Cells are laid out row by row, channels wide. The instrument is stripped of its relative note,
// volume envelope and vibrato, so that pitch and volume follow from the cell under test alone.
XmSongSpec song_with(std::vector<PatternCell> cells, int channels = 1, int rows = 4, int speed = 6) {
    XmSongSpec spec;
    spec.channels = channels;
    spec.speed = speed;
    // Pads the pattern with empty cells: one cell given for 1 channel and 4 rows becomes that cell
    // and three empty rows.
    cells.resize(size_t(rows * channels));
    spec.patterns.push_back(XmPatternSpec{rows, cells, {}, false});
    spec.instruments = {synth_instrument(0)};
    spec.instruments[0].samples[0].relative_note = 0;
    spec.instruments[0].volume_envelope = {};
    spec.instruments[0].vibrato_depth = 0;
    return spec;
}

// The step is a 32.32 fixed-point count of sample frames per output frame, so 8363 Hz is a step of
// about 0.1896. The factor 44100 is fixed here, so this holds only for a Replay made with the
// default rate.
double voice_hz(const Voice* v) { return (v->step_int + v->step_frac / 4294967296.0) * 44100.0; }

}  // namespace

TEST(Sequencer, SamplesPerTickFromBpm) {
    player_set_output_format(44100);
    Song song{};
    struct Case { int bpm, expected_bpm, samples; };
    // A tick lasts 2.5 / BPM seconds, which is 110250 / BPM frames at 44100 Hz, rounded down:
    // 110250 / 140 = 787.5 gives 787. BPM is first held to 32..255, so 0 and 31 give the same
    // result as 32.
    const Case cases[] = {{140, 140, 787}, {125, 125, 882}, {32, 32, 3445}, {255, 255, 432},
                          {0, 32, 3445},   {31, 32, 3445},  {256, 255, 432}, {1000, 255, 432}};
    for (const Case& c : cases) {
        set_bpm(&song, c.bpm);
        EXPECT_EQ(song.bpm, c.expected_bpm) << c.bpm;
        EXPECT_EQ(song.samples_per_tick, c.samples) << c.bpm;
    }
    for (int bpm = 32; bpm <= 255; bpm++) {
        set_bpm(&song, bpm);
        EXPECT_EQ(song.samples_per_tick, 110250 / bpm) << bpm;
    }
}

TEST(Sequencer, NotePeriodsAndFrequencies) {
    struct Case { int flags, note; int8_t finetune; int period; double hz; };
    // With flag 1 periods are linear: 64 units a semitone, so 12 notes up from 4608 is 4608 - 768
    // = 3840. Finetune 127 is halved to 63, giving 4545. Without the flag they are Amiga periods,
    // which halve with each octave: 1712 becomes 856. Note 49 is 8363 Hz in both.
    const Case cases[] = {
        {1, 49, 0, 4608, 8363.0},   {1, 61, 0, 3840, 16726.0},  {1, 37, 0, 5376, 4181.5},
        {1, 49, 127, 4545, 8363.0 * std::exp2(63.0 / 768.0)},
        {0, 49, 0, 1712, 8363.0},   {0, 61, 0, 856, 16726.0},   {0, 50, 0, 1616, 8363.0 * 1712.0 / 1616.0},
    };
    for (const Case& c : cases) {
        auto spec = song_with({cell(c.note, 1)});
        spec.flags = c.flags;
        spec.instruments[0].samples[0].finetune = c.finetune;
        Replay r(spec);
        ASSERT_NE(r.song, nullptr);
        r.ticks(1);
        EXPECT_EQ(r.ch(0).period, c.period) << c.flags << " " << c.note;
        EXPECT_NEAR(voice_hz(r.ch(0).voice), c.hz, 1.0) << c.flags << " " << c.note;
    }
}

TEST(Sequencer, PitchIsClampedForOutOfRangeNotes) {
    struct Case { int note; int8_t relative; int effect, param; double low, high; };
    const Case cases[] = {
        {96, 127, 0, 0xFF, 255.0 * 44100 - 44100, 255.0 * 44100},   // far above: clamped to 255 x rate
        {1, -128, 0, 0, 100.0, 100.0},                                // far below: clamped to 100 Hz
    };
    for (const Case& c : cases) {
        auto spec = song_with({cell(c.note, 1, 0, c.effect, c.param)});
        spec.instruments[0].samples[0].relative_note = c.relative;
        Replay r(spec);
        // The third tick is the one on which the arpeggio adds its low nibble, so 0xFF lifts the
        // first case by another 15 semitones on top of the relative note.
        r.ticks(3);
        const Voice* v = r.ch(0).voice;
        // The whole part of the step has to stay below 256, which is what the clamp to 255 times
        // the output rate ensures.
        EXPECT_LT(v->step_int, 256u);
        EXPECT_GE(voice_hz(v), c.low - 1.0);
        EXPECT_LE(voice_hz(v), c.high + 1.0);
    }
}

TEST(Sequencer, ArpeggioCyclesPerTick) {
    // FastTracker 2's order: the tick counts down from the speed, so at speed 6 the ticks
    // after the first play + y, + x, base, + y, + x; at speed 5 + x, base, + y, + x; at 3 + y, + x.
    struct Case { int speed; std::vector<int> semitones; };
    const Case cases[] = {{6, {0, 7, 3, 0, 7, 3}}, {5, {0, 3, 0, 7, 3}}, {4, {0, 0, 7, 3}}, {3, {0, 7, 3}},
                          {2, {0, 3}}};
    for (const Case& c : cases) {
        Replay r(song_with({cell(49, 1, 0, 0, 0x37)}, 1, 4, c.speed));
        ASSERT_NE(r.song, nullptr);
        for (int t = 0; t < c.speed; t++) {
            r.ticks(1);
            EXPECT_EQ(r.ch(0).period_offset, c.semitones[size_t(t)] * 64) << "speed " << c.speed << " tick " << t;
            EXPECT_NEAR(voice_hz(r.ch(0).voice), 8363.0 * std::exp2(c.semitones[size_t(t)] / 12.0), 2.0)
                << "speed " << c.speed << " tick " << t;
        }
    }
}

TEST(Sequencer, AmigaArpeggioRaisesBySemitones) {
    auto spec = song_with({cell(49, 1, 0, 0, 0x0C)});
    spec.flags = 0;
    Replay r(spec);
    r.ticks(2);   // tick 1 at speed 6: the low nibble, 12 semitones
    EXPECT_NEAR(voice_hz(r.ch(0).voice), 16726.0, 2.0);
}

TEST(Sequencer, VolumeColumnSlides) {
    // The slides 6x and 7x act on every tick but the first, the fine slides 8x and 9x on the first only.
    struct Case { int volume_column; int speed; int expected; };
    const Case cases[] = {
        {0x62, 4, 64 - 6}, {0x82, 4, 64 - 2}, {0x72, 4, 64}, {0x10 + 30, 4, 30}, {0x61, 1, 64}, {0x55, 4, 64},
        {0x92, 1, 64},
    };
    for (const Case& c : cases) {
        Replay r(song_with({cell(49, 1, c.volume_column)}, 1, 4, c.speed));
        r.ticks(c.speed);
        EXPECT_EQ(r.ch(0).volume, c.expected) << std::hex << c.volume_column;
    }
    Replay up(song_with({cell(49, 1, 0x20), cell(0, 0, 0x73)}, 1, 4, 3));
    up.ticks(4);
    EXPECT_EQ(up.ch(0).volume, 16);   // row 1, tick 0: no slide yet
    up.ticks(2);
    EXPECT_EQ(up.ch(0).volume, 16 + 6);
}

TEST(Sequencer, PanningSlidesAndEnvelopeFactor) {
    Replay r(song_with({cell(49, 1, 0xC8)}));
    ASSERT_NE(r.song, nullptr);
    r.ticks(1);
    Channel& ch = r.ch(0);
    struct Case { int panning, envelope, expected; };
    const Case cases[] = {{0, 64, 0}, {128, 0, 0}, {100, 0, 4}, {128, 64, 255}, {200, 48, 216}, {270, 0, 255},
                          {255, 32, 255}, {-20, 64, 0}};
    for (const Case& c : cases) {
        ch.panning = c.panning;
        ch.panning_env.output = c.envelope;
        ch.flags = flag_panning;
        update_voice(&ch, ch.voice->sample, r.song);
        EXPECT_EQ(ch.voice->panning, c.expected) << c.panning << " " << c.envelope;
        EXPECT_EQ(ch.voice->left_target, ch.voice->volume * (255 - c.expected) / 255);
        EXPECT_EQ(ch.voice->right_target, ch.voice->volume * c.expected / 255);
    }
    // The volume column's slides stop at the right edge (FastTracker 2), and move on the
    // ticks after the first: back left by 15 on the next row's second tick.
    Replay slide(song_with({cell(49, 1, 0xCF), cell(0, 0, 0xEF), cell(0, 0, 0xDF)}, 1, 4, 6));
    slide.ticks(12);
    EXPECT_EQ(slide.ch(0).panning, 255);
    EXPECT_EQ(slide.ch(0).voice->panning, 255);
    slide.ticks(1);
    EXPECT_EQ(slide.ch(0).panning, 255);
    slide.ticks(1);
    EXPECT_EQ(slide.ch(0).panning, 240);
    EXPECT_EQ(slide.ch(0).voice->panning, 240);
}

TEST(Sequencer, KeyOffWithAndWithoutEnvelope) {
    // Without an envelope the note falls silent on the key-off row: its volume becomes 0
    // (FastTracker 2), so a later set-volume brings it back.
    Replay plain(song_with({cell(49, 1), cell(97), cell(0, 0, 0x30)}, 1, 4, 2));
    plain.ticks(2);
    EXPECT_GT(plain.ch(0).voice->volume, 0);
    plain.ticks(1);
    EXPECT_EQ(plain.ch(0).volume, 0);
    EXPECT_EQ(plain.ch(0).voice->volume, 0);
    plain.ticks(2);
    EXPECT_EQ(plain.ch(0).volume, 32);
    EXPECT_GT(plain.ch(0).voice->volume, 0);

    // With a sustained envelope: held at the sustain point, released by key-off (effect K).
    auto spec = song_with({cell(49, 1), {}, {}, cell(0, 0, 0, 0x14, 0)}, 1, 4, 2);
    spec.instruments[0].volume_envelope = {{{0, 64}, {2, 40}, {6, 0}}, -1, 1, 0, 0, 1 | 2};
    spec.instruments[0].fadeout = 1000;
    Replay env(spec);
    env.ticks(6);
    EXPECT_EQ(env.ch(0).volume_env.output, 40);
    EXPECT_EQ(env.ch(0).volume_env.point, 1);
    EXPECT_EQ(env.ch(0).fadeout_volume, 65536);
    env.ticks(1);   // row 3: key-off
    EXPECT_EQ(env.ch(0).key_off, 1);
    EXPECT_EQ(env.ch(0).fadeout_volume, 65536 - 2000);
    EXPECT_EQ(env.ch(0).volume_env.point, 2);
    env.ticks(1);
    EXPECT_EQ(env.ch(0).volume_env.output, 30);
    EXPECT_EQ(env.ch(0).fadeout_volume, 65536 - 4000);
}

TEST(Sequencer, EnvelopeStopsAtItsTwelfthPoint) {
    // A point count beyond the table must not run on into the record's next field.
    Channel ch{};
    Instrument ins{};
    for (int i = 0; i < 12; i++) ins.volume_envelope[i] = {uint16_t(i * 2), uint16_t(64 - i * 5)};
    // Placed at x 30, later than the last volume point at x 22, so a walk that ran on into it
    // would head for 64 instead of stopping at 9.
    ins.panning_envelope[0] = {30, 64};
    ins.volume_points = 20;
    ins.volume_type = 1;
    // The limit of 40 steps ends the test if the envelope fails to finish; the last point lies at
    // x 22, well within it.
    for (int t = 0; t < 40 && !ch.volume_env.finished; t++) step_envelope(&ch, &ch.volume_env, &ins, false);
    EXPECT_EQ(ch.volume_env.finished, 1);
    EXPECT_EQ(ch.volume_env.point, 11);
    EXPECT_EQ(ch.volume_env.output, 64 - 55);

    // Loaded through the file, the same envelope plays to its last point and stays there.
    auto spec = song_with({cell(49, 1)}, 1, 64, 1);
    auto& e = spec.instruments[0].volume_envelope;
    e = {};
    for (int i = 0; i < 12; i++) e.points.push_back({uint16_t(i * 2), uint16_t(64 - i * 5)});
    e.point_count = 40;
    e.type = 1;
    Replay r(spec);
    // Speed 1 and 64 rows leave 40 ticks inside one pass of the pattern, so the note is not struck
    // again and the envelope runs undisturbed.
    r.ticks(40);
    EXPECT_EQ(r.ch(0).volume_env.finished, 1);
    EXPECT_EQ(r.ch(0).volume_env.output, 64 - 55);
}

TEST(Sequencer, EnvelopeLoopAndSustainOrder) {
    Channel ch{};
    Instrument ins{};
    ins.volume_points = 4;
    ins.volume_envelope[0] = {0, 0};
    ins.volume_envelope[1] = {4, 64};
    ins.volume_envelope[2] = {8, 32};
    ins.volume_envelope[3] = {12, 0};
    ins.volume_type = 1 | 4;
    ins.volume_loop_start = 1;
    ins.volume_loop_end = 2;
    std::vector<int> outputs;
    for (int t = 0; t < 14; t++) {
        step_envelope(&ch, &ch.volume_env, &ins, false);
        outputs.push_back(ch.volume_env.output);
    }
    // Up 16 a tick to 64 at x 4, then down 8 a tick towards 32 at x 8. On reaching x 8 the
    // envelope jumps back to point 1 before it is output, so 64 appears where 32 would be and the
    // loop is exactly four ticks long. Point 3 is not reached.
    const std::vector<int> expected = {0, 16, 32, 48, 64, 56, 48, 40, 64, 56, 48, 40, 64, 56};
    EXPECT_EQ(outputs, expected);
    EXPECT_EQ(ch.volume_env.finished, 0);
}

TEST(Sequencer, SpeedBpmAndSongWrap) {
    // F8C (BPM 140) on the first row governs that very tick; F00 makes every tick a row tick.
    auto spec = song_with({cell(49, 1, 0, 0x0F, 0x8C), cell(0, 0, 0, 0x0F, 0), {}, {}}, 1, 4, 3);
    spec.bpm = 125;
    spec.orders = {0, 0, 0};
    spec.restart = 1;
    Replay r(spec);
    r.ticks(1);
    EXPECT_EQ(r.song->samples_per_tick, 787);
    // Row 0 takes three ticks at speed 3, so the fourth tick is the first of row 1, where F00 sets
    // the speed to 0.
    r.ticks(3);
    EXPECT_EQ(r.song->row, 1);
    EXPECT_EQ(r.song->speed, 0);
    r.ticks(1);
    EXPECT_EQ(r.song->row, 2);
    r.ticks(1);
    EXPECT_EQ(r.song->row, 3);
    // F8C on row 0 changes only the BPM, so speed 0 stays in force and the eight rows of the two
    // orders take eight ticks.
    r.ticks(4 + 4);   // through orders 1 and 2
    EXPECT_EQ(r.song->order_index, 2);
    EXPECT_EQ(r.song->row, 3);
    EXPECT_EQ(r.song->wrap_count, 0);
    // Past the last order the song goes on at restart position 1, not at order 0, and this is the
    // moment the wrap is counted.
    r.ticks(1);
    EXPECT_EQ(r.song->order_index, 1);
    EXPECT_EQ(r.song->row, 0);
    EXPECT_EQ(r.song->wrap_count, 1);
}

TEST(Sequencer, PortamentoAndLegatoKeepTheVoice) {
    Replay porta(song_with({cell(49, 1), cell(61, 1, 0, 3, 0x10)}, 1, 4, 1));
    porta.ticks(1);
    const Voice* first = porta.ch(0).voice;
    porta.ticks(1);
    EXPECT_EQ(porta.ch(0).voice, first);
    EXPECT_EQ(porta.ch(0).period, 4608);
    EXPECT_NEAR(voice_hz(first), 8363.0, 1.0);

    // The volume column's Mx is a tone portamento too: the voice goes on, the pitch slides
    // x * 16 * 4 period units a tick towards the note (one octave in 12 ticks at M1).
    Replay legato(song_with({cell(49, 1), cell(61, 1, 0xF1)}, 1, 4, 2));
    legato.ticks(2);
    const Voice* voice = legato.ch(0).voice;
    legato.ticks(1);
    EXPECT_EQ(legato.ch(0).voice, voice);
    EXPECT_EQ(legato.ch(0).period, 4608);
    legato.ticks(1);
    EXPECT_EQ(legato.ch(0).period, 4608 - 64);
    EXPECT_EQ(legato.ch(0).porta_target, 3840);
    EXPECT_NEAR(voice_hz(voice), 8363.0 * std::exp2(1.0 / 12.0), 2.0);

    // A plain new note restarts in the partner voice and fades the old one out.
    Replay restart(song_with({cell(49, 1), cell(61, 1)}, 1, 4, 1));
    restart.ticks(1);
    Voice* old_voice = restart.ch(0).voice;
    restart.ticks(1);
    EXPECT_NE(restart.ch(0).voice, old_voice);
    EXPECT_EQ(restart.ch(0).voice->index, old_voice->index + 32);
    EXPECT_EQ(old_voice->left_target, 0);
    EXPECT_EQ(old_voice->right_target, 0);
    EXPECT_NE(old_voice->sample, nullptr);
}

TEST(Sequencer, IgnoredEffectsAndOutOfRangeCells) {
    struct Case { PatternCell c; bool sounds; };
    const Case cases[] = {
        {cell(49, 1, 0, 0x12, 0x40), true},   // I: not an XM effect, no effect on panning
        {cell(150, 1), false},             // notes 98..254 are no note
        {cell(49, 9), false},              // instrument beyond the count: silent
        {cell(49, 1), true},
    };
    for (const Case& c : cases) {
        Replay r(song_with({c.c}));
        r.ticks(1);
        bool sounds = r.ch(0).voice->sample != nullptr && r.ch(0).voice->sample != null_sample() &&
                      r.ch(0).voice->volume > 0;
        EXPECT_EQ(sounds, c.sounds) << int(c.c.note) << " " << int(c.c.instrument);
        if (c.sounds) {
            EXPECT_EQ(r.ch(0).voice->panning, 128);
        }
    }
}

TEST(Sequencer, VolumeProductReachesFullScaleWithoutOverflow) {
    Replay r(song_with({cell(49, 1)}));
    r.ticks(1);
    Channel& ch = r.ch(0);
    ch.volume = 64;
    ch.volume_env.output = 64;
    // All factors are at their maximum: 64 * 64 * 65536 is already 2^28, so scaling it by 127
    // needs more than 32 bits.
    ch.fadeout_volume = 65536;
    ch.flags = flag_volume;
    update_voice(&ch, ch.voice->sample, r.song);
    EXPECT_EQ(ch.voice->volume, 127);
    ch.volume = 32;
    // Raised again so that the second call recomputes the volume. Half of 127 is 63.5, which is
    // rounded down to 63.
    ch.flags = flag_volume;
    update_voice(&ch, ch.voice->sample, r.song);
    EXPECT_EQ(ch.voice->volume, 63);
}

TEST(Sequencer, ZeroRowPatternsAndMissingPatternsPlayAsOneEmptyRow) {
    XmSongSpec spec;
    spec.channels = 2;
    spec.speed = 1;
    spec.patterns.push_back(XmPatternSpec{0, {}, {}, true});
    spec.patterns.push_back(XmPatternSpec{2, {cell(49, 1), {}, {}, {}}, {}, false});
    spec.orders = {0, 1, 0};
    spec.instruments = {synth_instrument(0)};
    Replay r(spec);
    ASSERT_NE(r.song, nullptr);
    // At speed 1 one tick is one row, so the pattern without rows must use up this tick and no
    // more for the second tick to land in order 1.
    r.ticks(1);
    EXPECT_EQ(r.song->order_index, 0);
    r.ticks(1);
    EXPECT_EQ(r.song->order_index, 1);
    EXPECT_EQ(r.song->row, 0);
    // These three ticks are row 1 of order 1, the single row of order 2, and the wrap to order 0.
    r.ticks(3);
    EXPECT_EQ(r.song->order_index, 0);
    EXPECT_EQ(r.song->wrap_count, 1);
}
