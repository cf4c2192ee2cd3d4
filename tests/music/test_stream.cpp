// Streaming and song position: the ring, the heard block and its marks, on the
// virtual audio clock and (where an audio device is available) on a real thread.
#include <gtest/gtest.h>
#include <vector>
#include "music/player_internal.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/music/xm_builder.h"

namespace {

// Speed 1 at BPM 255: a row every 432 frames, 64 rows per pattern, four orders.
XmSongSpec fast_song() {
    XmSongSpec spec = demo_song(4);
    spec.speed = 1;
    spec.bpm = 255;
    spec.patterns[0].cells[0].effect = 0;
    spec.patterns[0].cells[0].param = 0;
    return spec;
}

struct VirtualPlayback {
    Song* song = nullptr;
    explicit VirtualPlayback(const XmSongSpec& spec) {
        audio_use_virtual_clock(true);
        song = load_xm_bytes(build_xm(spec));
        if (song && player_open_output(44100)) player_play(song);
    }
    ~VirtualPlayback() {
        player_free(song);
        player_close_output();
        audio_use_virtual_clock(false);
    }
};

}  // namespace

TEST(Stream, BlockAtDevicePosition) {
    player_set_output_format(44100);
    struct Case { uint64_t bytes; int block; };
    const Case cases[] = {{0, 0}, {1000000, 82}, {884 * 4 - 1, 0}, {884 * 4, 1}, {88400ull * 4 * 1000 + 884 * 4 * 7, 7},
                          {uint64_t(1) << 40, int(((uint64_t(1) << 38) % 88400) / 884)}};
    for (const Case& c : cases) EXPECT_EQ(stream_block_at(c.bytes), c.block) << c.bytes;
}

TEST(Stream, MarkOfBlockZeroAfterPlay) {
    VirtualPlayback p(fast_song());
    ASSERT_NE(p.song, nullptr);
    // Ticks at frames 0, 432 and 864 fall in block 0: rows 0, 1, 2.
    EXPECT_EQ(player_get_row(p.song), 2);
    EXPECT_EQ(player_get_order(p.song), 0);
    // The whole ring was mixed before the device started: the sequencer is 100 blocks on.
    EXPECT_EQ(p.song->row, (88400 - 1) / 432 % 32);
    EXPECT_EQ(p.song->order_index, (88400 - 1) / 432 / 32);

    audio_advance(884, nullptr);
    player_stream_poll();
    EXPECT_EQ(player_get_row(p.song), (2 * 884 - 1) / 432);
    audio_advance(884 * 50, nullptr);
    player_stream_poll();
    EXPECT_EQ(player_get_row(p.song), (52 * 884 - 1) / 432 % 32);
    EXPECT_EQ(player_get_order(p.song), (52 * 884 - 1) / 432 / 32);
    int order = -1, row = -1;
    player_get_position(p.song, &order, &row);
    EXPECT_EQ(order, (52 * 884 - 1) / 432 / 32);
    EXPECT_EQ(row, (52 * 884 - 1) / 432 % 32);
    player_get_position(nullptr, &order, &row);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(row, 0);
}

// The streaming thread refills the blocks the device has left while the main thread
// may read the position at any moment. Replays the poll step by step: the device
// moves into the next block, the block it left is refilled with music a ring
// (2 s) ahead, and the position is read right then, as a frame would between the
// refill and the end of the poll. It must never run ahead of the block being heard
// nor go backwards, over three laps of the ring.
TEST(Stream, PositionReadDuringTheRefillIsTheHeardBlock) {
    XmSongSpec spec = fast_song();
    spec.orders.clear();
    for (int i = 0; i < 24; i++) spec.orders.push_back(uint8_t(i % 4));   // 375 blocks without a loop
    VirtualPlayback p(spec);
    ASSERT_NE(p.song, nullptr);
    // Row reached by the end of block n (absolute), counted from the song's start.
    auto rows_at_end_of = [](int n) { return (884 * (n + 1) - 1) / 432; };
    auto position = [&] { return player_get_order(p.song) * 32 + player_get_row(p.song); };
    int last = position();
    ASSERT_EQ(last, rows_at_end_of(0));
    for (int heard_block = 1; heard_block <= 300; heard_block++) {
        audio_advance(884, nullptr);   // the device now plays heard_block
        mix_block();                   // the poll's refill of the block just left
        const int during = position();
        EXPECT_LE(during, rows_at_end_of(heard_block)) << "ahead of the sound in block " << heard_block;
        EXPECT_GE(during, last) << "backwards in block " << heard_block;
        player_stream_poll();
        const int after = position();
        EXPECT_EQ(after, rows_at_end_of(heard_block)) << "block " << heard_block;
        EXPECT_GE(after, during);
        last = after;
        if (HasFailure()) break;
    }
}

TEST(Stream, BuiltInTempoKeepsRowZeroInBlockZero) {
    XmSongSpec spec = demo_song(4);   // first row: speed 4 at BPM 140, 3148 frames
    VirtualPlayback p(spec);
    ASSERT_NE(p.song, nullptr);
    EXPECT_EQ(player_get_row(p.song), 0);
    EXPECT_EQ(player_get_order(p.song), 0);
}

TEST(Stream, CaptureHearsExactlyWhatWasMixed) {
    XmSongSpec spec = demo_song(6);
    player_set_output_format(44100);
    Song* offline = load_xm_bytes(build_xm(spec));
    ASSERT_NE(offline, nullptr);
    ASSERT_TRUE(player_render_start(offline));
    std::vector<int16_t> expected(size_t(884) * 2 * 300);
    for (int b = 0; b < 300; b++) ASSERT_EQ(player_render_block(expected.data() + size_t(b) * 884 * 2), 884);
    player_free(offline);

    VirtualPlayback p(spec);
    ASSERT_NE(p.song, nullptr);
    std::vector<int16_t> heard(expected.size());
    const uint32_t per_frame = 44100 / 60;   // video frames of 735 audio frames
    size_t done = 0;
    while (done + per_frame <= 300 * 884) {
        audio_advance(per_frame, heard.data() + done * 2);
        player_stream_poll();
        done += per_frame;
    }
    heard.resize(done * 2);
    expected.resize(done * 2);
    EXPECT_EQ(heard, expected);
    int loud = 0;
    for (int16_t s : heard) loud += s > 1000 || s < -1000;
    EXPECT_GT(loud, 1000);
}

TEST(Stream, GettersAfterStopAndForNullReturnZero) {
    VirtualPlayback p(fast_song());
    ASSERT_NE(p.song, nullptr);
    audio_advance(884 * 10, nullptr);
    player_stream_poll();
    ASSERT_GT(player_get_row(p.song), 0);
    EXPECT_TRUE(player_stop(p.song));
    EXPECT_EQ(player_get_row(p.song), 0);
    EXPECT_EQ(player_get_order(p.song), 0);
    EXPECT_TRUE(player_stop(p.song));   // not playing: nothing to wait for
    EXPECT_FALSE(player_stop(nullptr));
    EXPECT_FALSE(player_play(nullptr));
    EXPECT_FALSE(player_free(nullptr));
    EXPECT_EQ(player_get_row(nullptr), 0);
    EXPECT_EQ(player_get_order(nullptr), 0);
    audio_advance(884 * 3, nullptr);
    player_stream_poll();   // stopped: mixes nothing
    EXPECT_EQ(player_get_row(p.song), 0);
}

TEST(Stream, VirtualClockIsSilentBeforeStartAndAfterReset) {
    audio_use_virtual_clock(true);
    ASSERT_TRUE(audio_open(44100));
    int16_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    audio_advance(4, out);
    for (int16_t s : out) EXPECT_EQ(s, 0);
    EXPECT_EQ(audio_position_bytes(), 0u);
    const int16_t ring[6] = {1, 2, 3, 4, 5, 6};
    audio_start_loop(ring, 3);
    audio_advance(4, out);
    const int16_t looped[8] = {1, 2, 3, 4, 5, 6, 1, 2};
    for (int i = 0; i < 8; i++) EXPECT_EQ(out[i], looped[i]);
    EXPECT_EQ(audio_position_bytes(), 16u);
    audio_reset();
    audio_advance(2, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(audio_position_bytes(), 0u);
    audio_close();
    audio_use_virtual_clock(false);
}

// The streaming thread against the audio device in real time: under CTest the
// SDL build uses SDL's dummy driver (no sound card needed); with no device at all
// the test is skipped.
TEST(Stream, ThreadedPlaybackAdvancesAndStops) {
    Song* song = load_xm_bytes(build_xm(fast_song()));
    ASSERT_NE(song, nullptr);
    if (!player_open_output(44100)) {
        player_free(song);
        GTEST_SKIP() << "no audio device available";
    }
    ASSERT_TRUE(player_play(song));
    int last = 0, advanced = 0;
    for (int i = 0; i < 40; i++) {
        platform_sleep_ms(10);
        int position = player_get_order(song) * 64 + player_get_row(song);
        if (position != last) advanced++;
        last = position;
    }
    EXPECT_GT(advanced, 5);
    EXPECT_GT(audio_position_bytes(), 44100u * 4 / 10);
    EXPECT_TRUE(player_free(song));
    player_close_output();
}
