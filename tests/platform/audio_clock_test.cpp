// The play clock the audio backends share: the latency subtraction, the silent
// clock that stands in for a missing or lost device, and the pause.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_clock.h"

namespace {

constexpr uint32_t rate = 44100;

// A ring whose frame i holds (i, -i): any gap or repeat shows in what is pulled.
std::vector<int16_t> counting_ring(uint32_t frames) {
    std::vector<int16_t> ring(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        ring[2 * i] = int16_t(i);
        ring[2 * i + 1] = int16_t(-int(i));
    }
    return ring;
}

// A fake device as SDL's callback drives the clock: chunk frames pulled at each
// callback time; heard = handed less the chunk just pulled, counted down since.
struct FakeDevice {
    uint64_t handed = 0, last_chunk = 0, last_us = 0;
    std::vector<int16_t> out;
    void callback(uint32_t frames, uint64_t now_us) {
        std::vector<int16_t> chunk(size_t(frames) * 2);
        const uint64_t before = clock_handed();
        clock_pull(chunk.data(), frames);
        out.insert(out.end(), chunk.begin(), chunk.end());
        if (clock_handed() != before) {
            handed = clock_handed();
            last_chunk = handed - before;
            last_us = now_us;
        }
    }
    uint64_t heard(uint64_t now_us) const {
        return heard_frames(handed, last_chunk, frames_in(now_us - last_us, rate), 0);
    }
};

}  // namespace

TEST(AudioClock, HeardFramesSubtractWhatIsStillQueued) {
    struct Case { uint64_t handed, queued, since, latency, heard; };
    const Case cases[] = {
        {0, 0, 0, 0, 0},                 // nothing handed yet
        {4096, 1024, 0, 0, 3072},        // just handed a chunk: none of it heard
        {4096, 1024, 512, 0, 3584},      // half a chunk period later
        {4096, 1024, 1024, 0, 4096},     // a whole period: the chunk is out
        {4096, 1024, 5000, 0, 4096},     // a late report never runs past what was handed
        {4096, 1024, 0, 441, 2631},      // and 10 ms of output latency at 44.1 kHz
        {4096, 1024, 9999, 441, 3655},
        {4096, 0, 0, 0, 4096},           // wave-out: its position is the frame playing
        {300, 1024, 0, 0, 0},            // more queued than handed (a first short chunk)
        {1000, 128, 0, 2000, 0},         // a latency above the frames played: none heard yet
        {1ull << 40, 4800, 2400, 2205, (1ull << 40) - 4605},  // Web Audio: 48 kHz quanta, 46 ms latency
    };
    for (const Case& c : cases)
        EXPECT_EQ(heard_frames(c.handed, c.queued, c.since, c.latency), c.heard)
            << c.handed << " " << c.queued << " " << c.since << " " << c.latency;
}

TEST(AudioClock, FramesInElapsedTimeRoundDown) {
    EXPECT_EQ(frames_in(0, rate), 0u);
    EXPECT_EQ(frames_in(22, rate), 0u);            // 0.97 frames
    EXPECT_EQ(frames_in(23, rate), 1u);
    EXPECT_EQ(frames_in(1000000, rate), 44100u);
    EXPECT_EQ(frames_in(16666, rate), 734u);       // 734.97
    EXPECT_EQ(frames_in(86400ull * 1000000 * 30, rate), 86400ull * 30 * 44100);  // a month: no overflow
}

TEST(AudioClock, SilentClockAdvancesAsTheMixerWouldAndHandsOutNothing) {
    const std::vector<int16_t> ring = counting_ring(8840);
    clock_open(rate, ClockSource::silent, "no audio driver");
    EXPECT_TRUE(audio_silent());
    EXPECT_STREQ(audio_silent_reason(), "no audio driver");
    EXPECT_EQ(clock_position(1000, 0), 0u);  // not playing yet
    const uint64_t start = 5000000;
    clock_start_loop(ring.data(), 8840, start);
    uint64_t before = 0;
    for (uint64_t us : {0ull, 1ull, 22675ull, 16667ull * 60, 1000000ull * 300 + 7}) {
        const uint64_t position = clock_position(start + us, 0);
        EXPECT_EQ(position, us * rate / 1000000) << us;
        EXPECT_GE(position, before);
        before = position;
    }
    EXPECT_EQ(clock_position(start + 10, 0), before) << "a stale reading never goes back";
    int16_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    clock_pull(out, 4);
    EXPECT_EQ(clock_handed(), 0u);
    for (int16_t v : out) EXPECT_EQ(v, 0);
    clock_stop();
    EXPECT_EQ(clock_position(start + 2000000000, 0), 0u);
}

TEST(AudioClock, DeviceLostMidShowGoesOnFromThePositionHeard) {
    // 1024-frame callbacks every 23.22 ms; the device is lost after callback n at
    // several moments; from there the silent clock runs from what was heard.
    for (const int lost_after : {1, 7, 250}) {
        const std::vector<int16_t> ring = counting_ring(88400);
        clock_open(rate, ClockSource::device, nullptr);
        clock_start_loop(ring.data(), 88400, 0);
        FakeDevice device;
        uint64_t now = 0;
        uint64_t heard_before = 0;
        for (int n = 0; n < lost_after; ++n) {
            now = uint64_t(n) * 1024 * 1000000 / rate;
            device.callback(1024, now);
            const uint64_t heard = clock_position(now + 5000, device.heard(now + 5000));
            EXPECT_GE(heard, heard_before);
            heard_before = heard;
        }
        const uint64_t lost_at = now + 9000;
        const uint64_t heard_then = clock_position(lost_at, device.heard(lost_at));
        EXPECT_TRUE(clock_lose_device(lost_at, device.heard(lost_at), "the sound device was lost"));
        EXPECT_FALSE(clock_lose_device(lost_at, device.heard(lost_at), "again")) << "said once";
        EXPECT_TRUE(audio_silent());
        EXPECT_STREQ(audio_silent_reason(), "the sound device was lost");
        // No jump: the first frame after the loss is within one picture frame (735 frames).
        const uint64_t next_frame = lost_at + 16667;
        const uint64_t after = clock_position(next_frame, 0);
        EXPECT_GE(after, heard_then);
        EXPECT_LE(after - heard_then, 735u);
        EXPECT_EQ(after, heard_then + frames_in(16667, rate));
        EXPECT_EQ(clock_position(lost_at + 60000000, 0), heard_then + 60 * rate) << "then on time";
        // SDL's own timer keeps calling back: silence, and the position ignores it.
        const uint64_t handed = clock_handed();
        device.callback(1024, next_frame);
        EXPECT_EQ(clock_handed(), handed);
        clock_stop();
    }
}

TEST(AudioClock, PauseHandsOutTheSampleSequenceWithoutGapOrRepeat) {
    const std::vector<int16_t> ring = counting_ring(4000);
    clock_open(rate, ClockSource::device, nullptr);
    clock_start_loop(ring.data(), 4000, 0);
    FakeDevice device;
    device.callback(700, 0);
    const uint64_t paused_at = 10000;
    clock_pause(true, paused_at, device.heard(paused_at));
    EXPECT_TRUE(clock_paused());
    for (int i = 0; i < 5; ++i) device.callback(512, paused_at + uint64_t(i) * 11610);
    EXPECT_EQ(clock_handed(), 700u) << "nothing handed while paused";
    clock_pause(false, 900000, device.heard(900000));
    device.callback(900, 900000);
    device.callback(2600, 920000);  // round the ring's end
    std::vector<int16_t> sound;   // what was handed out, the paused silence left out
    for (size_t i = 0; i < device.out.size(); i += 2)
        if (i / 2 < 700 || i / 2 >= 700 + 5 * 512) sound.insert(sound.end(), {device.out[i], device.out[i + 1]});
    ASSERT_EQ(sound.size(), size_t(4200) * 2);
    for (size_t f = 0; f < 4200; ++f) {
        ASSERT_EQ(sound[2 * f], int16_t(f % 4000)) << f;
        ASSERT_EQ(sound[2 * f + 1], int16_t(-int(f % 4000))) << f;
    }
    for (size_t i = 700 * 2; i < (700 + 5 * 512) * 2; ++i) ASSERT_EQ(device.out[i], 0) << "silence while paused";
    clock_stop();
}

TEST(AudioClock, PausedSilentClockStandsStillAndGoesOnFromTheSameFrame) {
    const std::vector<int16_t> ring = counting_ring(100);
    clock_open(rate, ClockSource::silent, "none");
    clock_start_loop(ring.data(), 100, 0);
    EXPECT_EQ(clock_position(1000000, 0), 44100u);
    clock_pause(true, 1000000, 0);
    EXPECT_EQ(clock_position(1500000, 0), 44100u);
    EXPECT_EQ(clock_position(9000000, 0), 44100u);
    clock_pause(false, 9000000, 0);
    EXPECT_EQ(clock_position(9000000, 0), 44100u);
    EXPECT_EQ(clock_position(9500000, 0), 44100u + 22050u);
    clock_stop();
}

#ifndef _WIN32
TEST(AudioClock, NoDeviceOpensSilently) {
    // SDL: a driver that does not exist stands for a machine without sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio_use_virtual_clock(false);
    ASSERT_TRUE(audio_open(rate));
    EXPECT_TRUE(audio_silent());
    EXPECT_STRNE(audio_silent_reason(), "");
    const std::vector<int16_t> ring = counting_ring(100);
    audio_start_loop(ring.data(), 100);
    audio_pause(true);
    const uint64_t held = audio_position_bytes();
    EXPECT_EQ(audio_position_bytes(), held);
    EXPECT_EQ(held % 4, 0u);
    audio_pause(false);
    audio_close();
    EXPECT_FALSE(audio_open(0));
    unsetenv("SDL_AUDIODRIVER");
}
#endif
