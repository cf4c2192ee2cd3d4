// The built-in soundtrack has the structure the show is timed to: the scene script
// switches scenes on order/row positions and the terminal pages type one character
// per row, so the order list, the row counts and the speeds are fixed.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "music/music.h"

namespace {

constexpr int kOrders = 79;
constexpr int kEndOrder = 78;   // the show ends at order 78, row 60
constexpr int kEndRow = 60;

// A read/seek/tell view over the embedded bytes, so the loader reads exactly what the program embeds.
struct Cursor { std::span<const uint8_t> bytes; int32_t pos; };
Cursor cursor;

void* open_module(const char*) { cursor = {soundtrack_module(), 0}; return &cursor; }
void close_module(void*) {}
int32_t read_module(void* dest, int32_t count, void* h) {
    auto* c = static_cast<Cursor*>(h);
    int32_t n = std::max(0, std::min(count, int32_t(c->bytes.size()) - c->pos));
    std::memcpy(dest, c->bytes.data() + c->pos, size_t(n));
    c->pos += n;
    return n;
}
void seek_module(void* h, int32_t offset, uint8_t mode) {
    auto* c = static_cast<Cursor*>(h);
    int32_t size = int32_t(c->bytes.size());
    int32_t p = mode == 0 ? offset : mode == 1 ? c->pos + offset : size;
    c->pos = std::max(0, std::min(p, size));
}
int32_t tell_module(void* h) { return static_cast<Cursor*>(h)->pos; }

uint32_t u16(std::span<const uint8_t> b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t u32(std::span<const uint8_t> b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// Characters typed during each terminal order (one per row); the name on page three is seven letters.
struct TypedLine { int order; int chars; };
const TypedLine kTyped[] = {
    {1, 23}, {2, 30}, {3, 25}, {4, 24}, {5, 31}, {6, 28}, {7, 28}, {8, 26}, {9, 26}, {10, 31}, {11, 31},
    {13, 10}, {14, 48},
    {18, 32}, {19, 30}, {20, 31}, {21, 29}, {22, 10}, {23, 28}, {24, 21}, {25, 25}, {26, 8}, {27, 29},
    {28, 26}, {29, 23},
    {31, 10}, {32, 34},
    {74, 30}, {75, 24},
};
constexpr int kReadingRows = 4;   // rows left to read a line after its last character

class Soundtrack : public ::testing::Test {
protected:
    void SetUp() override {
        player_set_file_callbacks(open_module, close_module, read_module, seek_module, tell_module);
        player_set_output_format(44100);
        song = player_load("soundtrack.xm", nullptr);
        ASSERT_NE(song, nullptr) << player_load_error();
    }
    void TearDown() override {
        if (song) player_free(song);
        player_set_file_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    const Pattern& pattern_at(int order) const { return song->patterns[song->order_table[order]]; }
    Song* song = nullptr;
};

TEST(SoundtrackFile, HeaderAndEveryBlockHaveTheWrittenSizes) {
    auto b = soundtrack_module();
    ASSERT_GT(b.size(), 336u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 17), "Extended Module: ");
    for (int i = 17; i < 37; i++) EXPECT_TRUE(b[i] == 0 || b[i] == ' ') << "module name byte " << i;
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 38, 20), "FastTracker v2.00   ");
    EXPECT_EQ(u16(b, 58), 0x0104u);
    EXPECT_EQ(u32(b, 60), 276u);
    const uint32_t patterns = u16(b, 70), instruments = u16(b, 72);

    // Walk the blocks: the module ends exactly where the embedded length word says.
    size_t at = 60 + 276;
    for (uint32_t p = 0; p < patterns; p++) {
        ASSERT_LE(at + 9, b.size());
        EXPECT_EQ(u32(b, at), 9u) << "pattern " << p;
        at += 9 + u16(b, at + 7);
    }
    int sampled = 0;
    for (uint32_t i = 0; i < instruments; i++) {
        ASSERT_LE(at + 29, b.size());
        const uint32_t size = u32(b, at), samples = u16(b, at + 27);
        size_t data = 0;
        if (samples > 0) {
            sampled++;
            EXPECT_EQ(u32(b, at + 29), 40u) << "instrument " << i;
            for (uint32_t s = 0; s < samples; s++) {
                const size_t head = at + size + s * 40;
                EXPECT_TRUE(b[head + 14] & 0x10) << "instrument " << i << " is 16-bit";
                data += u32(b, head);
            }
        }
        at += size + samples * 40 + data;
    }
    EXPECT_EQ(sampled, 27);
    EXPECT_EQ(at, b.size());
}

TEST_F(Soundtrack, LoadsWithTheSongStructure) {
    EXPECT_EQ(song->song_length, kOrders);
    EXPECT_EQ(song->restart_position, 0);
    EXPECT_EQ(song->channel_count, 12);
    EXPECT_EQ(song->allocated_patterns, 61);
    EXPECT_EQ(song->referenced_patterns, 61);   // every pattern is played
    EXPECT_EQ(song->instrument_count, 44);
    EXPECT_EQ(song->flags & 1, 1);
    EXPECT_EQ(song->default_speed, 3);
    EXPECT_EQ(song->default_bpm, 140);
    int empty = 0;
    for (int i = 0; i < song->instrument_count; i++) empty += song->instruments[i].sample_count == 0;
    EXPECT_EQ(empty, 17);
}

TEST_F(Soundtrack, RowCountsFitTheShow) {
    for (int order = 0; order < kOrders; order++) {
        const int rows = pattern_at(order).rows;
        if (order <= 32) {
            EXPECT_GE(rows, 8) << "order " << order;
            EXPECT_LE(rows, 64) << "order " << order;
        } else {
            EXPECT_EQ(rows, 64) << "order " << order;
        }
    }
    for (const auto& line : kTyped)
        EXPECT_GE(pattern_at(line.order).rows, line.chars + kReadingRows) << "order " << line.order;
}

TEST_F(Soundtrack, SpeedChangesOnlyWhereTheShowExpectsThem) {
    // Replay the effect column: speed 4 from order 0, 6 from order 33, 3 from order 38; tempo 140.
    int speed = song->default_speed, bpm = song->default_bpm;
    for (int order = 0; order < kOrders; order++) {
        const Pattern& p = pattern_at(order);
        for (int row = 0; row < p.rows; row++) {
            for (int ch = 0; ch < song->channel_count; ch++) {
                const PatternCell& c = p.cells[row * song->channel_count + ch];
                if (c.effect != 0x0F) continue;
                if (c.param >= 32) bpm = c.param;
                else if (c.param != speed) {
                    EXPECT_EQ(row, 0) << "speed change inside order " << order;
                    speed = c.param;
                }
            }
            const int expected = order < 33 ? 4 : order < 38 ? 6 : 3;
            ASSERT_EQ(speed, expected) << "order " << order << " row " << row;
            ASSERT_EQ(bpm, 140) << "order " << order << " row " << row;
        }
    }
}

TEST_F(Soundtrack, RunsFourToFiveMinutesToTheEndMarker) {
    // Drive the real sequencer tick by tick until it reaches the row the show ends on.
    ASSERT_TRUE(player_render_start(song));
    ASSERT_GT(pattern_at(kEndOrder).rows, kEndRow);
    long long samples = 0;
    int ticks = 0;
    while (ticks < 100000) {
        song->tick(song);
        ticks++;
        if (song->order_index == kEndOrder && song->row == kEndRow && song->tick_counter == 1) break;
        samples += song->samples_per_tick;
    }
    ASSERT_EQ(song->order_index, kEndOrder);
    ASSERT_EQ(song->row, kEndRow);
    const double seconds = double(samples) / 44100.0;
    EXPECT_GE(seconds, 240.0);
    EXPECT_LE(seconds, 300.0);
    player_stop(song);
}

}  // namespace
