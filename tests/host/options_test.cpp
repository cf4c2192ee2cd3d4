/*
 * Runs command lines through parse_options and checks the DemoOptions it fills in or the exit code
 * it reports. Each test passes a list of arguments to parse, which builds an argv for the call.
 * Both DemoOptions and the code are fresh for each case, so nothing carries over between cases.
 * The code starts at -1, so finding 2 after a refusal proves that the parser wrote it.
 */
#include <gtest/gtest.h>

#include "host/options.h"

namespace {
bool parse(std::vector<std::string> args, DemoOptions* o, int* code) {
    // The argv entries point into args, this function's own copy, so they are valid only until it
    // returns. No null pointer ends the array; argc alone bounds it.
    std::vector<char*> argv{const_cast<char*>("xmasdemo")};
    for (std::string& a : args) argv.push_back(a.data());
    return parse_options(int(argv.size()), argv.data(), o, code);
}
}  // namespace

TEST(Options, NoArgumentsMeansTheInteractiveDemo) {
    DemoOptions o;
    int code = -1;
    ASSERT_TRUE(parse({}, &o, &code));
    EXPECT_EQ(o.mode, RunMode::interactive);
    EXPECT_EQ(o.fullscreen, -1);
    EXPECT_FALSE(o.gentle);
}

TEST(Options, GentleGoesWithEveryMode) {
    // Naming the type in the first element lets the list's type be deduced; the bare braces after
    // it convert to that type.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--gentle"}, {"--capture", "show.mp4", "--gentle"},
          {"--gentle", "--shots", "out", "--at", "36/40"}, {"--windowed", "--gentle"}}) {
        DemoOptions o;
        int code = -1;
        EXPECT_TRUE(parse(args, &o, &code)) << args[0];
        EXPECT_TRUE(o.gentle) << args[0];
    }
}

TEST(Options, ShotsAreSortedLoadingFramesFirst) {
    DemoOptions o;
    int code = -1;
    // Given out of order on purpose: L1 and L5 must come first, then 12/0 at 12 * 64 = 768, then
    // 34/40 at 34 * 64 + 40 = 2216.
    ASSERT_TRUE(parse({"--shots", "out", "--at", "34/40,L5,12/0,L1"}, &o, &code));
    ASSERT_EQ(o.shots.size(), 4u);
    EXPECT_TRUE(o.shots[0].loading);
    EXPECT_EQ(o.shots[0].frame, 1);
    EXPECT_EQ(o.shots[1].frame, 5);
    EXPECT_EQ(o.shots[2].position, 12u * 64);
    EXPECT_EQ(o.shots[3].position, 34u * 64 + 40);
    EXPECT_EQ(o.shots[3].label, "34/40");
}

TEST(Options, RejectsBadInput) {
    // Rows run from 0 to 63, so 3/64 is one too far, and 4294967296 is one past the largest 32-bit
    // seed. --shots and --at are each refused without the other.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--fps", "0"}, {"--fps", "x"}, {"--shots", "d"}, {"--shots", "d", "--at", "3/64"},
          {"--shots", "d", "--at", "3"}, {"--capture"}, {"--at", "1/1"}, {"--bogus"}, {"--name-seed", "-1"},
          {"--name-seed", "4294967296"}, {"--sprite-buffer"}, {"--sprite-buffer", "half"}}) {
        DemoOptions o;
        int code = -1;
        EXPECT_FALSE(parse(args, &o, &code)) << args[0];
        EXPECT_EQ(code, 2);
    }
}

TEST(Options, NameSeedTakesTheWholeUnsignedRange) {
    // The range passes 32-bit long, which is what long is on Windows.
    for (const auto& [text, seed] : {std::pair{"0", 0u}, std::pair{"1", 1u}, std::pair{"4294967295", 4294967295u}}) {
        DemoOptions o;
        int code = -1;
        ASSERT_TRUE(parse({"--name-seed", text}, &o, &code)) << text;
        // The separate flag lets an explicit seed of 0 count as given.
        EXPECT_TRUE(o.name_seed_set);
        EXPECT_EQ(o.name_seed, seed);
    }
}

TEST(Options, SpriteBufferDefaultsToTheDriverAndCanBeForced) {
    for (const auto& [args, expected] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{}, -1}, {{"--sprite-buffer", "on"}, 1}, {{"--bench", "--sprite-buffer", "off"}, 0}}) {
        DemoOptions o;
        int code = -1;
        // The first case has no arguments, so the message must not read args[0].
        ASSERT_TRUE(parse(args, &o, &code));
        EXPECT_EQ(o.sprite_buffer, expected);
    }
}

TEST(Options, SizesOfHeadlessFramesAndOfDrawing) {
    struct Case { std::vector<std::string> args; bool ok; int w = 0, h = 0, rw = 0, rh = 0; };
    // The limits bind the longer and shorter side, not width and height: 2160x3840 passes, while
    // 2400x2400 fails on its shorter side. A drawing size of -1 means not given, 0 means native.
    const Case cases[] = {
        {{"--bench"}, true, 640, 480, -1, -1},
        {{"--capture", "v.mp4", "--size", "1920x1080"}, true, 1920, 1080, -1, -1},
        {{"--shots", "d", "--at", "1/0", "--size", "3840x2160"}, true, 3840, 2160, -1, -1},
        {{"--shots", "d", "--at", "1/0", "--size", "2160x3840"}, true, 2160, 3840, -1, -1},
        {{"--bench", "--size", "1440x1080", "--render-size", "640x480"}, true, 1440, 1080, 640, 480},
        {{"--render-size", "native"}, true, 640, 480, 0, 0},
        {{"--bench", "--size", "3842x2160"}, false},   // wider than 3840
        {{"--bench", "--size", "2400x2400"}, false},   // both sides above 2160
        {{"--bench", "--size", "1281x960"}, false},    // odd: 4:2:0 video needs even sides
        {{"--bench", "--size", "32x24"}, false},
        {{"--bench", "--size", "1280"}, false},
        {{"--bench", "--size", "x960"}, false},
        {{"--bench", "--size"}, false},
        {{"--size", "1280x960"}, false},               // a window takes the size it is given
        {{"--render-size", "big"}, false},
    };
    for (const Case& c : cases) {
        DemoOptions o;
        int code = -1;
        const bool ok = parse(c.args, &o, &code);
        EXPECT_EQ(ok, c.ok) << c.args.back();
        if (!ok) {
            EXPECT_EQ(code, 2) << c.args.back();
            // Refused cases list no sizes to compare.
            continue;
        }
        EXPECT_EQ(o.width, c.w) << c.args.back();
        EXPECT_EQ(o.height, c.h) << c.args.back();
        EXPECT_EQ(o.render_width, c.rw) << c.args.back();
        EXPECT_EQ(o.render_height, c.rh) << c.args.back();
    }
}
