// The XM loader on small synthetic modules, well-formed and damaged.
#include <gtest/gtest.h>
#include <cstring>
#include "music/player_internal.h"
#include "tests/music/xm_builder.h"

namespace {

// Gives the tests a base module of one four-row pattern with no cells. Orders and instruments stay
// unset here, so a test fills in just the part it is about and a failure points at that part.
XmSongSpec one_pattern_song(int channels = 2) {
    XmSongSpec spec;
    spec.channels = channels;
    spec.patterns.push_back(XmPatternSpec{4, {}, {}, false});
    return spec;
}

XmInstrumentSpec instrument_with(const XmSampleSpec& sample) {
    XmInstrumentSpec ins;
    ins.samples.push_back(sample);
    return ins;
}

// Ties the song's lifetime to a scope, so an ASSERT that returns early still frees it. A failed
// load leaves song null and the destructor then passes null to player_free, which the tests of
// malformed files depend on. Keep one object per loaded song, because each destructor frees its
// pointer.
struct LoadedSong {
    Song* song;
    explicit LoadedSong(const std::vector<uint8_t>& bytes) : song(load_xm_bytes(bytes)) {}
    ~LoadedSong() { player_free(song); }
};

}  // namespace

// The same bytes are loaded twice with one letter changed in between, so the signature alone can
// explain the refusal. The inner scope frees the good song before the second load.
TEST(XmLoad, SignatureMustMatchExactly) {
    std::vector<uint8_t> bytes = build_xm(one_pattern_song());
    {
        LoadedSong ok(bytes);
        ASSERT_NE(ok.song, nullptr);
        EXPECT_EQ(ok.song->tick, &song_tick);
        EXPECT_EQ(ok.song->initial_global_volume, 64);
    }
    // Index 9 is the capital M of "Extended Module: ", so a difference in case alone has to be
    // enough to reject the file.
    bytes[9] = 'm';   // "Extended module: "
    LoadedSong bad(bytes);
    EXPECT_EQ(bad.song, nullptr);
    EXPECT_STRNE(player_load_error(), "");
}

// The referenced count is the highest pattern number in the order list plus one, not the number of
// distinct patterns played. Orders 1 to 60 name 60 patterns but give 60 + 1 = 61.
TEST(XmLoad, ReferencedAndAllocatedPatternCounts) {
    XmSongSpec spec;
    spec.channels = 2;
    for (int i = 0; i < 61; i++) spec.orders.push_back(uint8_t(i));
    // Dropping order 0 leaves pattern 0 unplayed, which is what separates "highest plus one" from
    // a plain count of the orders.
    spec.orders.erase(spec.orders.begin());
    spec.patterns.assign(61, XmPatternSpec{2, {}, {}, false});
    {
        LoadedSong loaded(build_xm(spec));
        ASSERT_NE(loaded.song, nullptr);
        EXPECT_EQ(loaded.song->referenced_patterns, 61);
        EXPECT_EQ(loaded.song->allocated_patterns, 61);
    }
    // Order 70 points past the 61 patterns in the file. The count becomes 70 + 1 = 71, and
    // patterns 61 to 70 must exist as empty ones of 64 rows so that playing such an order finds
    // cells to read.
    spec.orders[30] = 70;
    LoadedSong loaded(build_xm(spec));
    ASSERT_NE(loaded.song, nullptr);
    EXPECT_EQ(loaded.song->referenced_patterns, 71);
    EXPECT_EQ(loaded.song->allocated_patterns, 71);
    for (int p = 61; p <= 70; p++) {
        EXPECT_EQ(loaded.song->patterns[p].rows, 64);
        for (int i = 0; i < 64 * 2; i++) EXPECT_EQ(loaded.song->patterns[p].cells[i].note, 0);
    }
}

// A byte with the high bit set is a mask telling which fields follow: 0x83 has bits 0 and 1, note
// and instrument, while 0x98 has bits 3 and 4, effect and parameter. Fields left out read as 0. A
// byte without the high bit is itself the note, and the other four fields follow it.
TEST(XmLoad, PackedCellsMaskAndPlainBytes) {
    XmSongSpec spec = one_pattern_song(2);
    // Row 0: mask 0x83 (note 49, instrument 2); plain 0x31 (note 49, then four bytes).
    // Row 1: note 97 (key-off) with instrument 200; mask 0x98 (effect 0x0F, parameter 6).
    spec.patterns[0] = XmPatternSpec{2, {}, {0x83, 49, 2, 0x31, 3, 0x40, 0x0A, 0x05, 0x83, 97, 200, 0x98, 0x0F, 6}, false};
    LoadedSong loaded(build_xm(spec));
    ASSERT_NE(loaded.song, nullptr);
    // Cells lie row by row with the channel changing fastest, so with two channels c[2] is row 1,
    // channel 0.
    const PatternCell* c = loaded.song->patterns[0].cells;
    EXPECT_EQ(c[0].note, 49);
    EXPECT_EQ(c[0].instrument, 2);
    EXPECT_EQ(c[0].volume, 0);
    EXPECT_EQ(c[0].effect, 0);
    EXPECT_EQ(c[1].note, 0x31);
    EXPECT_EQ(c[1].instrument, 3);
    EXPECT_EQ(c[1].volume, 0x40);
    EXPECT_EQ(c[1].effect, 0x0A);
    EXPECT_EQ(c[1].param, 0x05);
    // Key-off is 97 in the file but 255 once loaded, so code working on loaded cells must test for
    // 255. Instrument 200 becomes 0, whereas 2 and 3 above are kept although this module defines
    // no instruments.
    EXPECT_EQ(c[2].note, 255);
    EXPECT_EQ(c[2].instrument, 0);
    EXPECT_EQ(c[3].note, 0);
    EXPECT_EQ(c[3].effect, 0x0F);
    EXPECT_EQ(c[3].param, 6);
}

// The row count still comes from the pattern header when no packed data follows, giving 40 * 3
// empty cells. The reader must consume no cell bytes here, or pattern 1 would start at the wrong
// offset and its notes 20, 21, 22 would be lost.
TEST(XmLoad, PatternWithPackedSizeZeroIsEmpty) {
    XmSongSpec spec = one_pattern_song(3);
    spec.patterns[0] = XmPatternSpec{40, {}, {}, true};
    spec.patterns.push_back(XmPatternSpec{1, {cell(20), cell(21), cell(22)}, {}, false});
    spec.orders = {0, 1};
    LoadedSong loaded(build_xm(spec));
    ASSERT_NE(loaded.song, nullptr);
    EXPECT_EQ(loaded.song->patterns[0].rows, 40);
    for (int i = 0; i < 40 * 3; i++) EXPECT_EQ(loaded.song->patterns[0].cells[i].note, 0);
    EXPECT_EQ(loaded.song->patterns[1].cells[2].note, 22);   // the next pattern is read in place
}

// The raw bytes are deltas summed in eight bits, then scaled by 256 to 16-bit samples: 10 gives
// 2560, 10 + 246 = 256 wraps to 0, and 0 + 5 gives 1280.
TEST(XmLoad, EightBitDeltaDecoding) {
    XmSampleSpec s;
    s.raw_data = {10, 246, 5};
    LoadedSong loaded(build_xm([&] { auto spec = one_pattern_song(); spec.instruments = {instrument_with(s)}; return spec; }()));
    ASSERT_NE(loaded.song, nullptr);
    const Sample* smp = loaded.song->instruments[0].samples[0];
    EXPECT_EQ(smp->bits, 16);
    EXPECT_EQ(smp->length, 3);
    EXPECT_EQ(smp->data[0], 2560);
    EXPECT_EQ(smp->data[1], 0);
    EXPECT_EQ(smp->data[2], 1280);
    // The buffer is longer than the sample: eight zero frames must follow the last one when there
    // is no loop.
    for (int k = 3; k < 3 + 8; k++) EXPECT_EQ(smp->data[k], 0);
}

// Long samples are read in chunks and only what the file holds is decoded: every value
// read is exact, and past a cut the last one holds to the end (zero stays zero).
TEST(XmLoad, LongSamplesDecodeWholeAndCutShort) {
    struct Case {
        const char* what;
        bool sixteen_bit;
        int frames;
        int kept_bytes;   // sample bytes left in the file; -1: all
    };
    // The kept sizes cover different endings. 7777 bytes of 16-bit data is 3888 frames and one odd
    // byte, while 6001 and 12002 bytes both end just after frame 6000, whose value is 0, so the
    // rest of the sample has to stay silent.
    const Case cases[] = {
        {"8-bit whole, several chunks", false, 10000, -1},
        {"8-bit cut in the third chunk", false, 10000, 9001},
        {"8-bit cut where the value is 0", false, 10000, 6001},
        {"16-bit whole", true, 10000, -1},
        {"16-bit cut after a low byte", true, 10000, 7777},
        {"16-bit cut where the value is 0", true, 10000, 12002},
    };
    for (const Case& c : cases) {
        XmSampleSpec s;
        s.sixteen_bit = c.sixteen_bit;
        // A ramp that starts from 0 every 3000 frames (so the value is 0 at frame 6000).
        for (int i = 0; i < c.frames; i++) s.values.push_back((i % 3000) * (c.sixteen_bit ? 11 : 1) % 200 - (i % 3000 ? 100 : 0));
        auto spec = one_pattern_song();
        spec.instruments = {instrument_with(s)};
        std::vector<uint8_t> bytes = build_xm(spec);
        int width = c.sixteen_bit ? 2 : 1;
        // The sample data ends the file, so trimming the tail removes only sample bytes and leaves
        // every header whole. For 7777 kept bytes, 20000 - 7777 = 12223 are dropped.
        if (c.kept_bytes >= 0) bytes.resize(bytes.size() - size_t(c.frames * width - c.kept_bytes));
        LoadedSong loaded(bytes);
        ASSERT_NE(loaded.song, nullptr) << c.what;
        const Sample* smp = loaded.song->instruments[0].samples[0];
        ASSERT_EQ(smp->length, c.frames) << c.what;
        int whole = c.kept_bytes < 0 ? c.frames : c.kept_bytes / width;
        // Loaded samples are 16-bit whatever the file holds, so 8-bit values are expected
        // multiplied by 256.
        auto expected = [&](int i) { return int16_t(c.sixteen_bit ? s.values[size_t(i)] : s.values[size_t(i)] * 256); };
        int16_t held = whole > 0 ? expected(whole - 1) : 0;
        if (c.kept_bytes >= 0 && c.kept_bytes % width) {
            // The low byte of the cut value is added as a delta, its high byte missing.
            uint16_t low = uint16_t(uint16_t(s.values[size_t(whole)] - s.values[size_t(whole - 1)]) & 0xFF);
            held = int16_t(uint16_t(uint16_t(held) + low));
            EXPECT_EQ(smp->data[whole], held) << c.what;
            // The half-read frame now counts as read and is compared with its true value below.
            // That works because the step there is small and positive: frame 3887 is 57, frame
            // 3888 is 68, and the delta 11 has a high byte of 0. A cut moved to a falling step
            // would lose a high byte of 0xFF and no longer match.
            whole++;
        }
        // Differences are counted and checked once, so a decoding error gives one message per case
        // instead of thousands.
        int mismatches = 0;
        for (int i = 0; i < whole; i++) mismatches += smp->data[i] != expected(i);
        for (int i = whole; i < c.frames; i++) mismatches += smp->data[i] != held;
        EXPECT_EQ(mismatches, 0) << c.what;
        EXPECT_EQ(player_load_report().cut_short, c.kept_bytes >= 0) << c.what;
    }
}

// The file stores 16-bit lengths and loop points in bytes and the loader turns them into frames,
// so 100 and 200 bytes come back as 50 and 100. Loop type 1 in the file becomes loop mode 2.
TEST(XmLoad, SixteenBitLoopIsHalvedAndGuarded) {
    XmSampleSpec s;
    s.sixteen_bit = true;
    for (int i = 0; i < 500; i++) s.values.push_back(i * 37 - 9000);
    s.loop_type = 1;
    s.loop_start = 50;    // frames: 100 bytes
    s.loop_length = 100;  // frames: 200 bytes
    auto spec = one_pattern_song();
    spec.instruments = {instrument_with(s)};
    LoadedSong loaded(build_xm(spec));
    ASSERT_NE(loaded.song, nullptr);
    const Sample* smp = loaded.song->instruments[0].samples[0];
    EXPECT_EQ(smp->length, 500);
    EXPECT_EQ(smp->loop_start, 50);
    EXPECT_EQ(smp->loop_length, 100);
    EXPECT_EQ(smp->loop_mode, 2);
    EXPECT_EQ(smp->data[149], 149 * 37 - 9000);
    // Frame 150 is the first past the loop and is overwritten with the value at the loop start,
    // -7150 instead of its own -3450, so that a read one frame beyond the end continues the loop
    // smoothly.
    EXPECT_EQ(smp->data[150], smp->data[50]);
}

TEST(XmLoad, LoopTypes) {
    // guard_from is the frame whose value must be repeated just past the loop, or -1 where a zero
    // is expected there.
    struct Case { uint8_t type; uint32_t start, length; int mode, loop_start, loop_length; int16_t guard_from; };
    // Loaded modes are 1 for no loop, 2 for forward and 4 for ping-pong. Without a usable loop the
    // range becomes the whole sample, 0 and 20. A loop of 50 frames from 12 is cut to 20 - 12 = 8.
    const Case cases[] = {
        {3, 4, 8, 4, 4, 8, 11},      // both bits: ping-pong, guard repeats the last loop value
        {2, 4, 8, 4, 4, 8, 11},      // ping-pong
        {1, 4, 0, 1, 0, 20, -1},     // forward loop of length 0: no loop over the whole sample
        {1, 25, 4, 1, 0, 20, -1},    // loop starting beyond the end: no loop
        {1, 12, 50, 2, 12, 8, 12},   // loop running past the end: cut at the end
        {0, 7, 3, 1, 0, 20, -1},     // no loop
    };
    for (const Case& c : cases) {
        XmSampleSpec s;
        for (int i = 0; i < 20; i++) s.values.push_back(i * 5 - 40);
        s.loop_type = c.type;
        s.loop_start = c.start;
        s.loop_length = c.length;
        auto spec = one_pattern_song();
        spec.instruments = {instrument_with(s)};
        LoadedSong loaded(build_xm(spec));
        ASSERT_NE(loaded.song, nullptr);
        const Sample* smp = loaded.song->instruments[0].samples[0];
        EXPECT_EQ(smp->loop_mode, c.mode) << int(c.type) << " " << c.start << " " << c.length;
        EXPECT_EQ(smp->loop_start, c.loop_start);
        EXPECT_EQ(smp->loop_length, c.loop_length);
        // With no loop, or one that reaches the end, this index equals the sample length, 20, so
        // it reads the extra frames kept after the data.
        int end = smp->loop_start + smp->loop_length;
        if (c.guard_from >= 0) EXPECT_EQ(smp->data[end], smp->data[c.guard_from]);
        else EXPECT_EQ(smp->data[end], 0);
    }
}

// Sample slots without a sample all point to one shared null sample with length 0 and no data,
// including the slots past the count in an instrument that has samples. The second instrument's
// fadeout also shows that reading resumed in the right place after the shorter first one.
TEST(XmLoad, InstrumentWithoutSamplesUsesTheNullSample) {
    auto spec = one_pattern_song();
    XmInstrumentSpec empty;
    empty.vibrato_depth = 9;   // not written for an instrument without samples
    spec.instruments = {empty, synth_instrument(0)};
    LoadedSong loaded(build_xm(spec));
    ASSERT_NE(loaded.song, nullptr);
    const Instrument& ins = loaded.song->instruments[0];
    EXPECT_EQ(ins.sample_count, 0);
    for (const Sample* s : ins.samples) EXPECT_EQ(s, null_sample());
    EXPECT_EQ(ins.volume_type, 0);
    EXPECT_EQ(ins.vibrato_depth, 0);
    EXPECT_EQ(ins.fadeout, 0);
    const Instrument& second = loaded.song->instruments[1];
    EXPECT_EQ(second.sample_count, 1);
    EXPECT_EQ(second.fadeout, 1600);
    EXPECT_EQ(second.samples[1], null_sample());
    EXPECT_EQ(null_sample()->length, 0);
    EXPECT_EQ(null_sample()->data, nullptr);
}

// Damaged envelopes are repaired rather than refused. Twelve points is the limit, so a count of 13
// becomes 12, and the sustain and loop indices 20, 12 and 14 all become the last index, 11. A y of
// 200 is lowered to 64.
TEST(XmLoad, EnvelopesAreKeptInsideTheirPoints) {
    auto spec = one_pattern_song();
    XmInstrumentSpec ins = synth_instrument(0);
    ins.volume_envelope.points.clear();
    for (int i = 0; i < 12; i++) ins.volume_envelope.points.push_back({uint16_t(i * 4), uint16_t(i == 3 ? 200 : 60)});
    ins.volume_envelope.point_count = 13;
    ins.volume_envelope.sustain = 20;
    ins.volume_envelope.loop_start = 12;
    ins.volume_envelope.loop_end = 14;
    ins.volume_envelope.type = 7;
    ins.panning_envelope.points = {{0, 32}, {10, 64}, {10, 0}, {30, 10}};   // x stops growing at point 2
    ins.panning_envelope.type = 1;
    XmInstrumentSpec single = synth_instrument(1);
    single.volume_envelope.points = {{5, 64}, {5, 0}};   // one usable point: on, it holds its value
    spec.instruments = {ins, single};
    LoadedSong loaded(build_xm(spec));
    ASSERT_NE(loaded.song, nullptr);
    const Instrument& a = loaded.song->instruments[0];
    EXPECT_EQ(a.volume_points, 12);
    EXPECT_EQ(a.volume_envelope[3].y, 64);
    EXPECT_EQ(a.volume_sustain, 11);
    EXPECT_EQ(a.volume_loop_start, 11);
    EXPECT_EQ(a.volume_loop_end, 11);
    // Points are kept only while x grows: 0, 10, then a second 10 ends the list, so the later
    // point at 30 is dropped too.
    EXPECT_EQ(a.panning_points, 2);
    EXPECT_EQ(a.panning_type, 1);
    const Instrument& b = loaded.song->instruments[1];
    EXPECT_EQ(b.volume_points, 1);
    EXPECT_EQ(b.volume_type, 3);
    EXPECT_EQ(b.volume_envelope[0].y, 64);
}

// The order table has 256 entries, so a song length of 300 is cut to 256. A restart position of
// 256 is one past the last index and goes back to 0 instead of to the nearest valid entry.
TEST(XmLoad, HeaderValuesAreBounded) {
    auto spec = one_pattern_song();
    spec.orders.assign(256, 0);
    spec.song_length = 300;
    spec.restart = 256;
    LoadedSong loaded(build_xm(spec));
    ASSERT_NE(loaded.song, nullptr);
    EXPECT_EQ(loaded.song->song_length, 256);
    EXPECT_EQ(loaded.song->restart_position, 0);
}

// Unlike the values bounded above, these make the load fail: no song is returned and the error
// text is set. Each module breaks one thing only, so that a case cannot pass because of some other
// damage.
TEST(XmLoad, MalformedModulesFailWithAReason) {
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    {
        auto spec = one_pattern_song(33);
        cases.push_back({"33 channels", build_xm(spec)});
    }
    {
        auto spec = one_pattern_song();
        XmInstrumentSpec ins = synth_instrument(0);
        ins.sample_count_override = 17;
        spec.instruments = {ins};
        cases.push_back({"17 samples", build_xm(spec)});
    }
    {
        auto spec = one_pattern_song();
        spec.patterns[0] = XmPatternSpec{300, {}, {}, true};
        cases.push_back({"300 rows", build_xm(spec)});
    }
    {
        auto spec = one_pattern_song();
        XmSampleSpec s;
        s.values = {1, 2, 3};
        // The header claims about 2 GB for three values. A sample merely cut short still loads,
        // but a length like this must be refused.
        s.raw_length = 0x7FFFFFF0;
        spec.instruments = {instrument_with(s)};
        cases.push_back({"huge sample", build_xm(spec)});
    }
    {
        std::vector<uint8_t> bytes = build_xm(one_pattern_song());
        // The instrument count is two bytes, low byte first, so both are set to make 65535.
        bytes[xm_instruments_offset] = 0xFF;
        bytes[xm_instruments_offset + 1] = 0xFF;
        cases.push_back({"65535 instruments", bytes});
    }
    cases.push_back({"empty file", {}});
    for (const Case& c : cases) {
        LoadedSong loaded(c.bytes);
        EXPECT_EQ(loaded.song, nullptr) << c.what;
        EXPECT_STRNE(player_load_error(), "") << c.what;
    }
}

// One byte per frame means that removing 40 bytes leaves frames 0 to 59. The length stays 100, and
// frames 60 to 99 repeat frame 59, 59 - 50 = 9 scaled by 256, rather than dropping to silence.
TEST(XmLoad, CutShortSampleDataLoadsAsZeros) {
    XmSampleSpec s;
    for (int i = 0; i < 100; i++) s.values.push_back(i - 50);
    auto spec = one_pattern_song();
    spec.instruments = {instrument_with(s)};
    std::vector<uint8_t> bytes = build_xm(spec);
    bytes.erase(bytes.end() - 40, bytes.end());
    LoadedSong loaded(bytes);
    ASSERT_NE(loaded.song, nullptr);
    const Sample* smp = loaded.song->instruments[0].samples[0];
    EXPECT_EQ(smp->length, 100);
    EXPECT_EQ(smp->data[59], int16_t(9 * 256));
    // Missing deltas are 0: the running sum holds the last value read.
    EXPECT_EQ(smp->data[99], int16_t(9 * 256));
}

// Five bytes make 5 / 2 = 2 frames, 0x10 and 0x10 + 0x20 = 0x30. The stray fifth byte must still
// be skipped, or the next sample would pair its bytes one position off and decode to wrong values.
TEST(XmLoad, OddSixteenBitByteCountKeepsTheNextSampleAligned) {
    XmSampleSpec odd;
    odd.sixteen_bit = true;
    odd.raw_data = {0x10, 0x00, 0x20, 0x00, 0x77};   // two frames and a stray byte
    odd.raw_length = 5;
    XmSampleSpec next;
    next.sixteen_bit = true;
    next.values = {1000, -1000};
    XmInstrumentSpec ins;
    ins.samples = {odd, next};
    auto spec = one_pattern_song();
    spec.instruments = {ins};
    LoadedSong loaded(build_xm(spec));
    ASSERT_NE(loaded.song, nullptr);
    const Sample* a = loaded.song->instruments[0].samples[0];
    const Sample* b = loaded.song->instruments[0].samples[1];
    EXPECT_EQ(a->length, 2);
    EXPECT_EQ(a->data[1], 0x30);
    EXPECT_EQ(b->data[0], 1000);
    EXPECT_EQ(b->data[1], -1000);
}

// Either outcome of a load is accepted at each cut, but a song that does load must be playable, so
// a few blocks are rendered from it. Order 5 names a pattern the file lacks, which brings the
// made-up empty patterns into play as well.
TEST(XmLoad, EveryTruncationLoadsOrFailsCleanly) {
    auto spec = demo_song(4);
    spec.patterns.resize(2);
    spec.orders = {0, 1, 5};
    std::vector<uint8_t> full = build_xm(spec);
    player_set_output_format(44100);
    int loaded_count = 0;
    // Each length up to 400 bytes is tried, since the headers at the start are where a single byte
    // matters. Later cuts go in steps of 97 to keep the run short.
    for (size_t cut = 0; cut <= full.size(); cut += (cut < 400 ? 1 : 97)) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + ptrdiff_t(cut));
        LoadedSong loaded(bytes);
        if (!loaded.song) continue;
        loaded_count++;
        EXPECT_EQ(player_load_report().cut_short, cut < full.size()) << "cut at " << cut << " of " << full.size();
        ASSERT_TRUE(player_render_start(loaded.song));
        for (int b = 0; b < 3; b++) EXPECT_EQ(player_render_block(nullptr), 884);
        player_stop(loaded.song);
    }
    // Without this the test would also pass if the loader refused every shortened file.
    EXPECT_GT(loaded_count, 10);
}

// The report tells a module cut short, and one whose samples hold nothing, from a
// complete one.
TEST(XmLoad, ReportSaysWhatTheLoaderMadeUpFor) {
    XmSampleSpec empty_sample;   // a header with no data
    XmInstrumentSpec silent;
    silent.samples = {empty_sample};
    auto no_instruments = one_pattern_song();
    auto only_empty_samples = one_pattern_song();
    // Two instruments with sample headers but no frames must still report no sample data, so
    // neither instruments nor headers count as sound.
    only_empty_samples.instruments = {silent, silent};
    const std::vector<uint8_t> demo = build_xm(demo_song(4));
    // A single missing byte is enough to set cut_short, while has_sample_data stays true because
    // the rest of the samples was read.
    const std::vector<uint8_t> demo_cut(demo.begin(), demo.end() - 1);
    struct Case { const char* what; std::vector<uint8_t> bytes; bool cut_short, has_sample_data; };
    const Case cases[] = {
        {"complete", demo, false, true},
        {"last byte missing", demo_cut, true, true},
        {"no instruments", build_xm(no_instruments), false, false},
        {"only empty samples", build_xm(only_empty_samples), false, false},
    };
    for (const Case& c : cases) {
        LoadedSong loaded(c.bytes);
        ASSERT_NE(loaded.song, nullptr) << c.what;
        EXPECT_EQ(player_load_report().cut_short, c.cut_short) << c.what;
        EXPECT_EQ(player_load_report().has_sample_data, c.has_sample_data) << c.what;
    }
}
