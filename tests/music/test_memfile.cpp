// Memory file callbacks, player control without a device, and the host glue.
#include <gtest/gtest.h>
#include "assets/assets.h"
#include "core/arena.h"
#include "music/music.h"
#include "platform/audio.h"

// Gives each test an arena of its own, since memfile_open fails without arena room. If arena_start
// fails, the ASSERT keeps the test body from running.
struct MemfileTest : testing::Test {
    void SetUp() override { ASSERT_EQ(arena_start(), 1); }
    void TearDown() override { arena_release(); }
};

TEST_F(MemfileTest, ReadsClampAtTheEndAndNegativeCountsCopyNothing) {
    void* h = memfile_open("ignored");
    ASSERT_NE(h, nullptr);
    int32_t size = static_cast<MemoryModuleFile*>(h)->size;
    ASSERT_EQ(size, int32_t(soundtrack_module().size()));
    uint8_t buffer[100] = {};
    // Only 10 of the 100 bytes asked for are left, so the read is cut to 10 and the position stops
    // at the file size; a further read then returns 0.
    memfile_seek(h, size - 10, 0);
    EXPECT_EQ(memfile_read(buffer, 100, h), 10);
    EXPECT_EQ(memfile_tell(h), size);
    EXPECT_EQ(memfile_read(buffer, 100, h), 0);

    memfile_seek(h, 0, 0);
    // The read at the end has already written to the buffer, so a known byte is planted to show
    // that a negative count touches neither buffer nor position.
    buffer[0] = 0xAB;
    EXPECT_EQ(memfile_read(buffer, -5, h), 0);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(memfile_tell(h), 0);
    EXPECT_EQ(memfile_read(buffer, 17, h), 17);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 17), "Extended Module: ");
}

TEST_F(MemfileTest, SeekModesClampIntoTheFile) {
    void* h = memfile_open(nullptr);
    ASSERT_NE(h, nullptr);
    int32_t size = static_cast<MemoryModuleFile*>(h)->size;
    struct Case { int32_t start, offset; uint8_t mode; int32_t expected; };
    // Mode 0 counts from the start, 1 from the current position, 2 goes to the end. In the first
    // case -20 with mode 2 lands on the size itself, not 20 bytes before it. From 10, -30 would
    // give -20 and is held at 0; the unknown mode 7 leaves the position at 10.
    const Case cases[] = {
        {0, -20, 2, size}, {0, size + 5, 0, size}, {10, -30, 1, 0}, {10, 5, 1, 15}, {10, 3, 7, 10}, {0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        memfile_seek(h, c.start, 0);
        memfile_seek(h, c.offset, c.mode);
        EXPECT_EQ(memfile_tell(h), c.expected) << "offset " << c.offset << " mode " << int(c.mode);
    }
}

TEST_F(MemfileTest, OpenFailsWhenTheArenaIsFull) {
    // Large blocks use up most of the arena quickly; the 8-byte ones then fill the remainder, so
    // that even a small handle finds no room.
    while (arena_alloc(4096)) {}
    while (arena_alloc(8)) {}
    EXPECT_EQ(memfile_open("x"), nullptr);
    audio_use_virtual_clock(true);
    EXPECT_EQ(music_init(), 0);
    player_close_output();
}

TEST(PlayerControl, MissingCallbackClearsAllAndRefusesOutput) {
    // One null among the callbacks, here the seek, is enough to drop the whole set: neither output
    // nor loading works afterwards.
    player_set_file_callbacks(memfile_open, memfile_close, memfile_read, nullptr, memfile_tell);
    audio_use_virtual_clock(true);
    EXPECT_FALSE(player_open_output(44100));
    EXPECT_EQ(player_load("x", nullptr), nullptr);
}

TEST(PlayerControl, OutputFormatPerRate) {
    struct Case { uint32_t rate; int block, ring, ramp; };
    // The block lengths fit 1/50 s rounded up to a multiple of 4: 44100 / 50 = 882 becomes 884,
    // and 441 becomes 444. The ramps fit 128 frames scaled by the rate: 128 * 48000 / 44100 =
    // 139.3, cut to 139.
    const Case cases[] = {{44100, 884, 88400, 128}, {48000, 960, 96000, 139}, {22050, 444, 44400, 64}};
    for (const Case& c : cases) {
        player_set_output_format(c.rate);
        EXPECT_EQ(output_format().block_length, c.block) << c.rate;
        EXPECT_EQ(output_format().ring_length, c.ring) << c.rate;
        EXPECT_EQ(output_format().ring_length / output_format().block_length, 100) << c.rate;
        EXPECT_EQ(output_format().ramp_length, c.ramp) << c.rate;
        EXPECT_FLOAT_EQ(output_format().ramp_reciprocal, 1.0f / float(c.ramp)) << c.rate;
    }
}

TEST_F(MemfileTest, EmbeddedModuleHasTheShowsStructure) {
    // The player's callbacks outlast a test, and the missing-callback test leaves none set, so the
    // full set is installed here before loading.
    player_set_file_callbacks(memfile_open, memfile_close, memfile_read, memfile_seek, memfile_tell);
    player_set_output_format(44100);
    Song* song = player_load("soundtrack.xm", nullptr);
    ASSERT_NE(song, nullptr) << player_load_error();
    EXPECT_EQ(song->channel_count, 12);
    EXPECT_EQ(song->song_length, 79);
    EXPECT_EQ(song->restart_position, 0);
    EXPECT_EQ(song->flags & 1, 1);
    EXPECT_EQ(song->default_speed, 3);
    EXPECT_EQ(song->default_bpm, 140);
    EXPECT_TRUE(player_free(song));
}

TEST_F(MemfileTest, HostGlueLoadsTheEmbeddedModuleAndReportsPosition) {
    audio_use_virtual_clock(true);
    ASSERT_EQ(music_init(), 1);
    EXPECT_EQ(music_row(), 0);
    EXPECT_EQ(music_order(), 0);
    EXPECT_EQ(music_start(), 1);
    // Two seconds of device time: the first orders run at speed 4, BPM 140.
    const int frames_per_frame = 44100 / 50;
    // One step of 882 frames is shorter than a block of 884, so a poll after each step keeps up
    // with the device.
    for (int i = 0; i < 100; i++) {
        audio_advance(frames_per_frame, nullptr);
        player_stream_poll();
    }
    // 88 200 frames played: the device is in block 99, whose mark is the row reached
    // by the end of the first 100 blocks at 3148 frames per row.
    EXPECT_EQ(music_order(), 0);
    // A tick at BPM 140 is 44100 * 2.5 / 140 = 787 whole frames, and 4 ticks make the 3148 of a
    // row. The last frame of 100 blocks is 88399, which falls in row 28.
    EXPECT_EQ(music_row(), (100 * 884 - 1) / 3148);
    // Shutdown comes before the switch back, so the output is closed under the same clock it was
    // opened with.
    EXPECT_EQ(music_shutdown(), 1);
    audio_use_virtual_clock(false);
}
