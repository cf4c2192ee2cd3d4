// The software mixer: interpolation, ramps, loop boundaries, conversion, ticks in blocks.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "music/player_internal.h"
#include "tests/music/xm_builder.h"

namespace {

constexpr uint64_t one = uint64_t(1) << 32;   // one frame in 32.32

// A sample that owns its frames, with 8 spare ones behind the end for the interpolation to read.
// sample.data points into the vector, so the object must stay alive while a voice plays it, and a
// copy would still point at the first object's frames.
struct TestSample {
    std::vector<int16_t> data;
    Sample sample{};
    TestSample(int length, int loop_mode, int loop_start, int loop_length, int16_t value = 0) {
        data.assign(size_t(length) + 8, 0);
        // Without a value, frame i holds i * 10, so an output level tells which frame was read; a
        // constant value leaves only the gain to be seen.
        for (int i = 0; i < length; i++) data[size_t(i)] = value ? value : int16_t(i * 10);
        sample.data = data.data();
        sample.length = length;
        sample.loop_mode = uint8_t(loop_mode);
        // Mode 1 has no loop: the start and length passed in are ignored and the range covers the
        // whole sample.
        sample.loop_start = loop_mode == 1 ? 0 : loop_start;
        sample.loop_length = loop_mode == 1 ? length : loop_length;
        int end = sample.loop_start + sample.loop_length;
        // The frame behind the loop is what the last one blends into. For a loop of 20 from 10,
        // frame 30 repeats frame 10 when looping forward (100) and frame 29 in ping-pong (290).
        if (loop_mode == 2) data[size_t(end)] = data[size_t(sample.loop_start)];
        if (loop_mode == 4) data[size_t(end)] = data[size_t(end) - 1];
    }
};

// Voice 0 playing a sample at a 32.32 position and step, with settled gains.
Voice& start_voice(const Sample* s, uint64_t pos, uint64_t step, int direction = 1, int gain = 0) {
    player_set_output_format(44100);
    Voice& v = voice_pool()[0];
    v.sample = s;
    // The upper 32 bits are the frame and the lower ones the fraction: 99.5 becomes 99 and
    // 0x80000000.
    v.pos_int = uint32_t(pos >> 32);
    v.pos_frac = uint32_t(pos);
    v.step_int = uint32_t(step >> 32);
    v.step_frac = uint32_t(step);
    v.direction = direction;
    // Targets equal to the last targets, with levels already there, mean no ramp is due. Levels
    // count in 1/256 of a gain step, and a gain of 255 passes a sample unchanged.
    v.left_target = v.right_target = v.last_left_target = v.last_right_target = gain;
    v.left_level = v.right_level = gain * 256;
    return v;
}

uint64_t position(const Voice& v) { return uint64_t(v.pos_int) << 32 | v.pos_frac; }

}  // namespace

TEST(Mixer, RampReachesTargetsAfterExactly128Frames) {
    TestSample s(1000, 2, 0, 1000, 1000);
    Voice& v = start_voice(&s.sample, 0, one);
    v.left_target = v.right_target = 63;
    // Level and last target are 0 while the target is 63, so mixing starts a ramp. Frame 0 still
    // has the old level, frame 64 half of the final 247.06, and from frame 128 on the value is
    // exact. The constant sample keeps interpolation out of the result.
    v.left_level = v.right_level = 0;
    std::vector<float> out(2 * 200, 0.0f);
    mix_voices(out.data(), 200);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    for (int k = 1; k < 128; k++) EXPECT_NEAR(out[2 * k], 1000.0f * 63.0f / 255.0f * k / 128.0f, 0.05f) << k;
    for (int k = 128; k < 200; k++) {
        EXPECT_FLOAT_EQ(out[2 * k], 1000.0f * 63.0f / 255.0f) << k;
        EXPECT_FLOAT_EQ(out[2 * k + 1], 1000.0f * 63.0f / 255.0f) << k;
    }
    EXPECT_EQ(v.ramp_remaining, 0);
    EXPECT_EQ(v.left_level, 63 * 256);
    EXPECT_EQ(v.right_level, 63 * 256);
}

TEST(Mixer, OneSidedTargetChangeRampsOnlyThatSide) {
    TestSample s(1000, 2, 0, 1000, 1000);
    Voice& v = start_voice(&s.sample, 0, one, 1, 40);
    // Halfway, at frame 64, the right gain is 60 and gives 235.29; the left stays at 156.86
    // throughout. Frame 129 lies past the ramp.
    v.right_target = 80;
    std::vector<float> out(2 * 130, 0.0f);
    mix_voices(out.data(), 130);
    for (int k = 0; k < 130; k++) EXPECT_NEAR(out[2 * k], 1000.0f * 40.0f / 255.0f, 0.01f) << k;
    EXPECT_NEAR(out[2 * 64 + 1], 1000.0f * (40.0f + 40.0f * 64 / 128) / 255.0f, 0.05f);
    EXPECT_NEAR(out[2 * 129 + 1], 1000.0f * 80.0f / 255.0f, 0.01f);
}

TEST(Mixer, LoopBoundaries) {
    struct Case {
        const char* what;
        int loop_mode, loop_start, loop_length;
        uint64_t pos, step;
        int direction;
        int frames;                  // frames asked for
        bool stops;
        uint64_t end_pos;            // after the frames
        int end_direction;
    };
    // Worked through: forward, 29.75 + 0.5 = 30.25 passes the end at 30 and loses the loop length
    // of 20, giving 10.25. Ping-pong mirrors 30.25 at 30 to 29.75, less one unit of 2^-32, and
    // turns to direction 2, which is backwards. At the start, 0.25 - 0.5 = -0.25 mirrors to 0.25
    // and goes forward again.
    const Case cases[] = {
        {"no loop ends", 1, 0, 100, 99 * one + one / 2, one, 1, 4, true, 0, 1},
        {"forward wraps", 2, 10, 20, 29 * one + 3 * one / 4, one / 2, 1, 1, false, 10 * one + one / 4, 1},
        {"ping-pong reflects", 4, 10, 20, 29 * one + 3 * one / 4, one / 2, 1, 1, false, 29 * one + 3 * one / 4 - 1, 2},
        {"ping-pong at start", 4, 0, 20, one / 4, one / 2, 2, 1, false, one / 4, 1},
        {"forward loop shorter than a step", 2, 10, 1, 10 * one, 5 * one + one / 3, 1, 7, false, 0, 1},
    };
    for (const Case& c : cases) {
        TestSample s(100, c.loop_mode, c.loop_start, c.loop_length);
        Voice& v = start_voice(&s.sample, c.pos, c.step, c.direction, 60);
        std::vector<float> out(2 * size_t(c.frames), 0.0f);
        mix_voices(out.data(), c.frames);
        // A voice that has run out is released by clearing its sample, so its position and
        // direction no longer matter.
        if (c.stops) {
            EXPECT_EQ(v.sample, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(v.sample, &s.sample) << c.what;
        // An end_pos of 0 means the exact position is not checked; the bounds below still are.
        if (c.end_pos) {
            EXPECT_EQ(position(v), c.end_pos) << c.what;
        }
        EXPECT_EQ(v.direction, c.end_direction) << c.what;
        EXPECT_GE(v.pos_int, uint32_t(c.loop_start)) << c.what;
        EXPECT_LT(v.pos_int, uint32_t(c.loop_start + c.loop_length)) << c.what;
    }
}

TEST(Mixer, NonLoopingEndRendersTheLastFrameAgainstZero) {
    TestSample s(100, 1, 0, 100);
    start_voice(&s.sample, 99 * one + one / 2, one, 1, 255 / 2);
    std::vector<float> out(8, 0.0f);
    mix_voices(out.data(), 4);
    // Position 99.5 lies halfway between the last frame, 990, and the zero behind it: 495, times
    // 127 / 255, gives about 246.5. The next frame is past the end and adds nothing.
    EXPECT_NEAR(out[0], (990.0f * 0.5f) * 127.0f / 255.0f, 0.01f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
}

TEST(Mixer, PingPongLoopShorterThanAStepStaysInside) {
    struct Case { int loop_start, loop_length; uint64_t step; };
    // A step of 255 frames in a loop of 3 has to turn round many times within one output frame, so
    // a single reflection would leave the position outside. The last case steps only a third of a
    // frame, through a loop of one.
    const Case cases[] = {{0, 1, 3 * one + 12345}, {5, 2, 7 * one + one / 3}, {0, 3, 255 * one}, {40, 1, one / 3}};
    for (const Case& c : cases) {
        TestSample s(64, 4, c.loop_start, c.loop_length);
        Voice& v = start_voice(&s.sample, uint64_t(c.loop_start) * one, c.step, 1, 60);
        for (int block = 0; block < 50; block++) {
            float out[2 * 37] = {};
            mix_voices(out, 37);
            ASSERT_EQ(v.sample, &s.sample);
            ASSERT_GE(v.pos_int, uint32_t(c.loop_start)) << c.loop_start << " " << c.loop_length;
            // Unlike in the boundary cases above, the loop end itself is allowed here.
            ASSERT_LE(position(v), uint64_t(c.loop_start + c.loop_length) * one);
            // The largest frame of the sample is 630, so a value above 700 could not have come
            // from its data.
            for (float x : out) ASSERT_LE(std::fabs(x), 700.0f);
        }
    }
}

TEST(Mixer, NullSampleStopsWithoutReading) {
    // The gain of 100 would make a frame read by mistake audible in the output.
    Voice& v = start_voice(null_sample(), 0, one, 1, 100);
    float out[2 * 16] = {};
    mix_voices(out, 16);
    EXPECT_EQ(v.sample, nullptr);
    for (float x : out) EXPECT_EQ(x, 0.0f);
}

TEST(Mixer, ConversionRoundsHalfToEvenAndClips) {
    const float in[] = {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 0.49f, 32767.4f, 40000.0f, -32768.6f, -1e9f};
    const int16_t expected[] = {0, 2, 2, 0, -2, 0, 32767, 32767, -32768, -32768};
    int16_t out[10] = {};
    // The count is in stereo frames, so 5 converts the ten values. Halves go to the even
    // neighbour: 0.5 to 0, 1.5 and 2.5 both to 2. Clipping holds 40000 at 32767 and -32768.6,
    // which would round to -32769, at -32768.
    convert_to_pcm16(out, in, 5);
    for (int i = 0; i < 10; i++) EXPECT_EQ(out[i], expected[i]) << in[i];
    int16_t untouched[2] = {7, 7};
    convert_to_pcm16(untouched, in, 0);
    convert_to_pcm16(untouched, nullptr, 1);
    EXPECT_EQ(untouched[0], 7);
}

TEST(Mixer, VoicesInPhaseSumBeyondFullScaleAndClip) {
    player_set_output_format(44100);
    TestSample s(1000, 2, 0, 1000, 32767);
    // One voice gives 32767 * 127 / 255 = 16319. Two would still fit in 16 bits with 32638; the
    // third brings the sum to about 48958. The mix keeps that value, and the limit is applied only
    // in the conversion.
    for (int i = 0; i < 3; i++) {
        Voice& v = voice_pool()[i];
        v.sample = &s.sample;
        v.step_int = 1;
        v.direction = 1;
        v.left_target = v.last_left_target = 127;
        v.left_level = 127 * 256;
    }
    std::vector<float> mix(2 * 10, 0.0f);
    mix_voices(mix.data(), 10);
    EXPECT_GT(mix[0], 32767.0f);
    int16_t pcm[20];
    convert_to_pcm16(pcm, mix.data(), 10);
    EXPECT_EQ(pcm[0], 32767);
    EXPECT_EQ(pcm[1], 0);
    // The voice pool outlives this test but the sample does not, so the voices must let go of it
    // here.
    clear_voices();
}

namespace {
std::vector<uint32_t> tick_positions;
// Stands in for the song's tick. It gets nothing but the song, so it notes voice 0's position in
// the variable above, then sets the length of the tick that follows.
void recording_tick(Song* song) {
    tick_positions.push_back(voice_pool()[0].pos_int);
    song->samples_per_tick = 300;
}
}  // namespace

TEST(Mixer, TickBoundaryInsideABlock) {
    XmSongSpec spec;
    spec.channels = 1;
    spec.patterns.push_back(XmPatternSpec{4, {}, {}, false});
    player_set_output_format(44100);
    Song* song = load_xm_bytes(build_xm(spec));
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(player_render_start(song));
    TestSample s(5000, 1, 0, 5000);
    start_voice(&s.sample, 0, one, 1, 0);
    // The recorder goes in after player_render_start, so the ticks within the block call it in
    // place of the song's own handler.
    song->tick = recording_tick;
    song->samples_until_tick = 300;
    tick_positions.clear();
    EXPECT_EQ(player_render_block(nullptr), 884);
    // The voice moves one frame per output frame, so its position is the number of frames mixed
    // before the tick: the block is split at 300 and 600. The next tick is due at 900, 16 frames
    // into the following block.
    EXPECT_EQ(tick_positions, (std::vector<uint32_t>{300, 600}));
    EXPECT_EQ(song->samples_until_tick, 900 - 884);
    player_free(song);
}
