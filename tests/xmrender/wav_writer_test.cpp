// The streaming WAV writer: the header it patches, the bytes it streams, and that a failed
// write leaves neither a temporary file nor a file at the destination (an older file there
// stays as it was).
#include "tools/xmrender/wav_writer.h"
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A file that cannot be opened gives an empty vector, so callers see it as a wrong size or
// content.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian. The top byte is widened to unsigned first, because shifting it as an int
    // could reach the sign bit. Bytes 44 AC 00 00 (hex) read as 44100.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        // The test on the first character drops the "." and ".." entries. A directory that cannot
        // be opened gives an empty list.
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

class WavWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "wav_writer_XXXXXX";
        // mkdtemp replaces the six X characters in place, so pattern holds the real directory name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the files go first.
        for (const auto& name : entries(dir)) std::remove((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

// Frames of a known pattern that uses both bytes and the sign of every value.
std::vector<int16_t> test_frames(int count) {
    std::vector<int16_t> pcm(size_t(count) * 2);
    // The odd multiplier keeps 65 536 successive values distinct, so lost or shifted data shows
    // up. Value 0 is 12345; value 1 is 52848, stored as -12688.
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = int16_t(uint16_t(i * 40503u + 12345u));
    return pcm;
}

struct StreamCase {
    int frames;       // in all
    int per_write;    // frames handed over per call
    uint32_t rate;
};

TEST_F(WavWriterTest, HeaderSizesAndDataMatchWhatWasStreamed) {
    // Empty, one frame, and lengths that cross the 256 KiB buffer several times in uneven calls.
    const StreamCase cases[] = {{0, 1, 44100}, {1, 1, 44100}, {70000, 884, 48000}, {300001, 4096, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::string path = dir + "/out.wav";
        auto pcm = test_frames(c.frames);
        WavWriter w;
        ASSERT_TRUE(wav_begin(w, path, c.rate)) << wav_error(w);
        // The last call passes what is left: 70000 frames in calls of 884 make 79 full calls and
        // one of 164. With 0 frames nothing is written and the file is the header alone.
        for (int at = 0; at < c.frames; at += c.per_write)
            ASSERT_TRUE(wav_write(w, pcm.data() + 2 * at, std::min(c.per_write, c.frames - at)));
        ASSERT_TRUE(wav_finish(w)) << wav_error(w);

        auto b = read_bytes(path);
        // A frame is two channels of two bytes.
        const uint32_t data = uint32_t(c.frames) * 4;
        ASSERT_EQ(b.size(), 44u + data);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        // The RIFF size leaves out its own 8-byte chunk header: one frame makes a file of 48
        // bytes, a RIFF size of 40 and a data size of 4.
        EXPECT_EQ(u32(b, 4), 36 + data);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u32(b, 16), 16u);
        EXPECT_EQ(u16(b, 20), 1u);
        EXPECT_EQ(u16(b, 22), 2u);
        EXPECT_EQ(u32(b, 24), c.rate);
        // Bytes per second, 176400 at 44100 Hz.
        EXPECT_EQ(u32(b, 28), c.rate * 4);
        EXPECT_EQ(u16(b, 32), 4u);
        EXPECT_EQ(u16(b, 34), 16u);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        EXPECT_EQ(u32(b, 40), data);
        for (size_t i = 0; i < pcm.size(); i++)
            ASSERT_EQ(int16_t(u16(b, 44 + 2 * i)), pcm[i]) << "value " << i;
        EXPECT_EQ(entries(dir), std::vector<std::string>{"out.wav"}) << "no temporary file is left";
        // The next case uses the same path, and must not find this case's file there.
        std::remove(path.c_str());
    }
}

TEST_F(WavWriterTest, PathsThatCannotBeWrittenFailAtOnceAndLeaveNothing) {
    // The first path has no parent directory; the second is itself an existing directory.
    const std::string paths[] = {dir + "/missing/out.wav", dir};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        WavWriter w;
        EXPECT_FALSE(wav_begin(w, path, 44100));
        const std::string message = wav_error(w);
        EXPECT_EQ(message.find("cannot write " + path + ": "), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
        auto frame = test_frames(1);
        // After a failed begin the writer must keep refusing, so a caller that goes on cannot end
        // with success.
        EXPECT_FALSE(wav_write(w, frame.data(), 1));
        EXPECT_FALSE(wav_finish(w));
        EXPECT_TRUE(entries(dir).empty());
    }
}

TEST_F(WavWriterTest, AFullDiskRemovesThePartAndKeepsTheOlderFile) {
    const std::string path = dir + "/out.wav";
    {
        std::ofstream old(path, std::ios::binary);
        old << "older render";
    }
    // A file size limit fails writes past 100 000 bytes with EFBIG, as a full disk fails them with ENOSPC.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; ignored, it lets the write return an error
    // instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, as a process without privileges could not raise a lowered
    // hard limit again.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    WavWriter w;
    // Results are kept in variables until the limit and the signal handler are restored: an ASSERT
    // returning early would leave both in force for later tests.
    bool began = wav_begin(w, path, 44100);
    auto pcm = test_frames(884);
    bool all_written = began;
    // Up to 200 * 884 * 4 = 707 200 bytes, well past the limit and the writer's 256 KiB buffer.
    for (int block = 0; block < 200 && all_written; block++) all_written = wav_write(w, pcm.data(), 884);
    bool finished = all_written && wav_finish(w);
    if (!finished) wav_abandon(w);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_TRUE(began);
    EXPECT_FALSE(finished);
    // The message is read after wav_abandon, so abandoning must keep the first error.
    EXPECT_NE(wav_error(w).find("File too large"), std::string::npos) << wav_error(w);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"out.wav"}) << "the temporary file is removed";
    auto b = read_bytes(path);
    EXPECT_EQ(std::string(b.begin(), b.end()), "older render");
}

TEST_F(WavWriterTest, RefusesDataBeyondTheFormatsSizeFields) {
    const std::string path = dir + "/out.wav";
    WavWriter w;
    ASSERT_TRUE(wav_begin(w, path, 44100));
    // Leaves room for exactly one more 4-byte frame: the first write below fits, the second does
    // not.
    w.data_bytes = wav_max_data_bytes - 4;   // as after 4 GiB of frames, without writing them
    auto pcm = test_frames(2);
    EXPECT_TRUE(wav_write(w, pcm.data(), 1));
    EXPECT_FALSE(wav_write(w, pcm.data(), 1));
    EXPECT_NE(wav_error(w).find("4 GiB"), std::string::npos) << wav_error(w);
    // A refused write must also make finish fail, so that a truncated render never appears at the
    // destination.
    EXPECT_FALSE(wav_finish(w));
    EXPECT_TRUE(entries(dir).empty());
}

}  // namespace
