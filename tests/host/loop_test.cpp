// The host conducted by fakes: start-up order, loading phase, timeline switching,
// time bookkeeping, curve sampling across entries, failures and quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "assets/assets.h"
#include "tests/host/fakes.h"

namespace {

int log_layer(const char* name, int order, int row, int start, int time_ms, int frame_ms) {
    const CurvePoint* c = motion_curve_value(3);
    char line[160];
    snprintf(line, sizeof line, "layer %s %d/%d start %d t %d dt %d c3 %.4f %.4f", name, order, row, start, time_ms,
             frame_ms, double(c->x), double(c->y));
    fake_log(line);
    return 0;
}
int layer_a(int o, int r, int s, int t, int f) { return log_layer("a", o, r, s, t, f); }
int layer_b(int o, int r, int s, int t, int f) { return log_layer("b", o, r, s, t, f); }
int layer_c(int o, int r, int s, int t, int f) { return log_layer("c", o, r, s, t, f); }
const LayerFn test_layers[] = {layer_a, layer_b, layer_c};

int step_log(int i) {
    fake_log("step " + std::to_string(i));
    return 1;
}
int step0() { return load_motion_curves() && step_log(0); }
int step1() { return step_log(1); }
int step2() { return step_log(2); }
int step3_fails() {
    step_log(3);
    return 0;
}
int step4() { return step_log(4); }

constexpr uint32_t at(uint32_t order, uint32_t row) { return order * 64 + row; }

const uint32_t timeline_words[] = {
    4,
    at(31, 0), 1, 0, 1, 3,   // a, curve 3
    at(34, 0), 1, 1, 1, 3,   // b, curve 3 again: its clock runs on
    at(34, 32), 1, 2, 0,     // c, no curves
    at(36, 0), 0,            // end
};

ShowContent make_show(const uint32_t* words, size_t count, const LoaderStep* steps, uint32_t step_count) {
    return {words, count, test_layers, 3, nullptr, steps, step_count};
}

std::vector<std::string> lines_starting(const HostRun& run, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : run.log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

size_t index_of(const HostRun& run, const std::string& prefix) {
    for (size_t i = 0; i < run.log.size(); ++i)
        if (run.log[i].rfind(prefix, 0) == 0) return i;
    return run.log.size();
}

// The value a curve has at `elapsed_ms` after its first sampling, from the embedded points.
std::pair<float, float> expected_curve(int id, int elapsed_ms) {
    const int16_t* p = embedded_curves().curves[id];
    const float t = float(elapsed_ms) * 0.01f;
    const int i = int(t);
    const float f = t - float(i);
    auto coord = [&](int axis) {
        return cubic_segment(p[2 * i + axis], p[2 * (i + 1) + axis], p[2 * (i + 2) + axis], p[2 * (i + 3) + axis], f);
    };
    return {coord(0), coord(1)};
}

std::string layer_line(const char* name, int order, int row, int start, int time_ms, int frame_ms,
                       int curve_ms = -1) {
    const auto [x, y] = expected_curve(3, curve_ms < 0 ? time_ms : curve_ms);
    char line[160];
    snprintf(line, sizeof line, "layer %s %d/%d start %d t %d dt %d c3 %.4f %.4f", name, order, row, start, time_ms,
             frame_ms, double(x), double(y));
    return line;
}

}  // namespace

TEST(HostLoop, SwitchesEntriesOnePerFrameAndEndsAtTheMarker) {
    const LoaderStep steps[] = {step0};
    FakeScript script;
    script.frame_us = 16999;  // truncated to 16 ms per frame
    script.positions = {{31, 0}, {33, 63}, {34, 0}, {34, 10}, {36, 5}, {36, 6}, {36, 7}};
    const HostRun run = run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 1), {"--windowed"});
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> expected = {
        layer_line("a", 31, 0, 1984, 0, 0),     // first frame: time 0, frame 0, curve at its 2nd point
        layer_line("a", 33, 63, 1984, 16, 16),  // 33/63 is still before 34/0
        layer_line("b", 34, 0, 2176, 32, 16),   // 34/0 switches on this very frame
        layer_line("b", 34, 10, 2176, 48, 16),
        layer_line("c", 36, 5, 2208, 64, 16, 48),  // behind by two starts: one entry this frame;
                                                   // curve 3 is not listed and holds its value
    };
    EXPECT_EQ(lines_starting(run, "layer "), expected);
    // The next frame reaches the end marker: presented cleared, then shutdown in order.
    const size_t shut = index_of(run, "release_gl_helpers");
    ASSERT_LT(shut, run.log.size());
    EXPECT_LT(index_of(run, "layer c"), shut);
    EXPECT_EQ(run.log.at(shut + 1), "music_shutdown");
    EXPECT_EQ(run.log.at(shut + 2), "close");
}

TEST(HostLoop, StartUpAndLoadingPhaseOrder) {
    const LoaderStep steps[] = {step0, step1, step2, step4, step4, step4, step4,
                                step4, step4, step4, step4, step4, step4};
    const uint32_t words[] = {1, 0, 0};  // only an end marker: playback ends on its first frame
    FakeScript script;
    const HostRun run = run_host(script, make_show(words, std::size(words), steps, 13), {"--windowed", "--gentle"});
    ASSERT_EQ(run.exit_code, 0);
    // Window, music, helpers, then 13 loading frames and 63 fading ones before the music
    // starts (the calmer show has no warning card after them).
    EXPECT_EQ(run.log.at(0), "display");
    EXPECT_EQ(run.log.at(1), "open 640x480 window glimmer haven xmas demo 2003");
    EXPECT_EQ(run.log.at(2), "music_init");
    EXPECT_EQ(run.log.at(3), "init_gl_helpers");
    EXPECT_EQ(lines_starting(run, "step ").size(), 13u);
    EXPECT_EQ(lines_starting(run, "music_start"), std::vector<std::string>{"music_start after 76 swaps"});
    EXPECT_TRUE(lines_starting(run, "layer ").empty());
}

// The warning card follows the 76 loading frames of the default show: 300 frames (5 s
// at 60 Hz) and a black one, fewer when a key or a click comes first (the frame that
// sees it is the black one), cut short by Escape after the frame in progress; none in
// the calmer show or a benchmark. The music starts after it and the pause.
TEST(HostLoop, WarningCardLastsFiveSecondsOrUntilAKey) {
    const LoaderStep steps[] = {step0, step1, step2, step4, step4, step4, step4,
                                step4, step4, step4, step4, step4, step4};
    const uint32_t words[] = {1, 0, 0};
    const struct { std::vector<std::string> args; int press, quit; size_t cards; int music_after; } cases[] = {
        {{"--windowed"}, -1, -1, 300, 377},
        {{"--windowed"}, 100, -1, 24, 101},
        {{"--windowed"}, -1, 90, 15, 91},
        {{"--windowed", "--gentle"}, -1, -1, 0, 76},
        {{"--bench"}, -1, -1, 0, 76},
    };
    for (const auto& c : cases) {
        FakeScript script;
        script.press_on_swap = c.press;
        script.quit_on_swap = c.quit;
        const HostRun run = run_host(script, make_show(words, std::size(words), steps, 13), c.args);
        const std::string what = c.args.back() + " press " + std::to_string(c.press) + " quit " + std::to_string(c.quit);
        EXPECT_EQ(run.exit_code, 0) << what;
        const std::vector<std::string> cards = lines_starting(run, "warning card");
        EXPECT_EQ(cards.size(), c.cards) << what;
        if (!cards.empty()) {
            EXPECT_EQ(cards.front(), "warning card after 76 swaps") << what;
        }
        EXPECT_EQ(lines_starting(run, "music_start"),
                  std::vector<std::string>{"music_start after " + std::to_string(c.music_after) + " swaps"})
            << what;
    }
}

TEST(HostLoop, FailedStepShowsItsIndexAndEndsInOrderWithAnError) {
    const LoaderStep steps[] = {step0, step1, step2, step3_fails, step4};
    FakeScript script;
    script.positions = {{31, 0}};
    const HostRun run = run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 5), {"--windowed"});
    EXPECT_NE(run.exit_code, 0);
    EXPECT_EQ(lines_starting(run, "box "), std::vector<std::string>{"box whatafuck? init: 3 | FUCK"});
    EXPECT_TRUE(lines_starting(run, "step 4").empty());
    // The failing frame is still presented; the music starts and is released again.
    EXPECT_EQ(lines_starting(run, "music_start"), std::vector<std::string>{"music_start after 4 swaps"});
    EXPECT_LT(index_of(run, "music_start"), index_of(run, "music_shutdown"));
    EXPECT_TRUE(lines_starting(run, "layer ").empty());
}

TEST(HostLoop, QuitDuringLoadingFinishesTheFrameAndRunsNoFurtherStep) {
    const LoaderStep steps[] = {step0, step1, step2, step4, step4};
    FakeScript script;
    script.quit_on_swap = 2;  // Escape arrives while the third loading frame pumps
    const HostRun run = run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 5), {"--windowed"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(lines_starting(run, "step "), (std::vector<std::string>{"step 0", "step 1", "step 2"}));
    EXPECT_EQ(lines_starting(run, "music_start"), std::vector<std::string>{"music_start after 3 swaps"});
    EXPECT_TRUE(lines_starting(run, "layer ").empty());
    EXPECT_EQ(run.log.back(), "close");
}

TEST(HostLoop, QuestionThatCannotBeShownIsAskedTwiceThenTakenAsNo) {
    const LoaderStep steps[] = {step0};
    const uint32_t words[] = {1, 0, 0};
    FakeScript script;
    script.yes_no_fails = true;
    const HostRun run = run_host(script, make_show(words, std::size(words), steps, 1), {});
    const std::string ask = "ask do you want fullscreen shenanigans ? | glimmerhaven xmas demo 2003";
    EXPECT_EQ(lines_starting(run, "ask "), (std::vector<std::string>{ask, ask}));
    EXPECT_EQ(lines_starting(run, "open "), std::vector<std::string>{"open 640x480 window glimmer haven xmas demo 2003"});
}

TEST(HostLoop, FramePeriodFollowsTheRefreshRate) {
    // At 85 Hz a frame drawn in 5 ms waits until 1/85 s has passed (11.76 ms -> 11);
    // at an unknown rate (0) it waits for 1/60 s (16.67 ms -> 16).
    const LoaderStep steps[] = {step0};
    for (const auto& [rate, ms] : {std::pair{85.0, 11}, std::pair{0.0, 16}, std::pair{59.0, 16}}) {
        FakeScript script;
        script.frame_us = 5000;
        script.refresh_rate = rate;
        script.positions = {{31, 0}, {31, 1}, {36, 0}};
        const uint32_t words[] = {2, at(31, 0), 1, 0, 0, at(36, 0), 0};
        const HostRun run = run_host(script, make_show(words, std::size(words), steps, 1), {"--windowed"});
        const auto layers = lines_starting(run, "layer ");
        ASSERT_EQ(layers.size(), 2u) << rate;
        EXPECT_NE(layers[1].find(" dt " + std::to_string(ms) + " "), std::string::npos) << rate << ": " << layers[1];
    }
}

TEST(HostLoop, WithoutADisplayTheShowNeverStarts) {
    // No question, no window, no music: the run ends with an error before any of them.
    const LoaderStep steps[] = {step0};
    const uint32_t words[] = {1, 0, 0};
    FakeScript script;
    script.no_display = true;
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--windowed"}, {"--fullscreen"}}) {
        const HostRun run = run_host(script, make_show(words, std::size(words), steps, 1), args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.log, std::vector<std::string>{"display"});
    }
}

// A display switched to 640 x 480 is given back on every way out of a run: the end
// of the show, Escape or closing the window (both raise quit), a failed loading
// step, a start-up failure after the window opened and SIGTERM. Without
// --mode-switch full screen never touches the mode.
TEST(HostLoop, ModeSwitchIsRestoredOnEveryWayOut) {
    const LoaderStep steps[] = {step0};
    const LoaderStep failing_steps[] = {step0, step3_fails, step4};
    struct Case {
        const char* way;
        std::vector<std::string> args;
        int quit_on_swap, stop_signal_on_swap;
        bool music_init_fails, step_fails;
        int exit_code;
    };
    const std::vector<std::string> mode_switch = {"--mode-switch", "--gentle"};
    const Case cases[] = {
        {"the end of the show", mode_switch, -1, -1, false, false, 0},
        {"Escape or window close while loading", mode_switch, 10, -1, false, false, 0},
        {"Escape or window close in playback", mode_switch, 66, -1, false, false, 0},
        {"a failed loading step", mode_switch, -1, -1, false, true, 1},
        {"a failed start-up after the window", mode_switch, -1, -1, true, false, 1},
        {"SIGTERM while loading", mode_switch, -1, 10, false, false, 0},
        {"SIGTERM in playback", mode_switch, -1, 66, false, false, 0},
        {"desktop full screen", {"--fullscreen", "--gentle"}, 66, -1, false, false, 0},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // Windows has no SIGTERM: its stop requests are a console's Ctrl-C, on a thread of their own.
        if (c.stop_signal_on_swap >= 0) continue;
#endif
        FakeScript script;
        script.positions = {{31, 0}, {33, 63}, {34, 0}, {34, 10}, {36, 5}, {36, 6}, {36, 7}};
        script.quit_on_swap = c.quit_on_swap;
        script.stop_signal_on_swap = c.stop_signal_on_swap;
        script.music_init_fails = c.music_init_fails;
        const ShowContent show = c.step_fails
                                     ? make_show(timeline_words, std::size(timeline_words), failing_steps, 3)
                                     : make_show(timeline_words, std::size(timeline_words), steps, 1);
        const HostRun run = run_host(script, show, c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.way;
        EXPECT_EQ(lines_starting(run, "open "), std::vector<std::string>{"open 640x480 full glimmer haven xmas demo 2003"})
            << c.way;
        const bool switched = c.args[0] == "--mode-switch";
        EXPECT_EQ(lines_starting(run, "mode "),
                  switched ? (std::vector<std::string>{"mode switched to 640x480", "mode restored"})
                           : std::vector<std::string>{})
            << c.way;
        ASSERT_FALSE(run.log.empty()) << c.way;
        EXPECT_EQ(run.log.back(), switched ? "mode restored" : "close") << c.way << ": nothing after the window";
        EXPECT_EQ(lines_starting(run, "close").size(), 1u) << c.way;
        EXPECT_EQ(lines_starting(run, "layer ").empty(), c.quit_on_swap == 10 || c.stop_signal_on_swap == 10 ||
                                                             c.music_init_fails || c.step_fails)
            << c.way;
    }
}

// --bench --windowed plays the benchmark in a shown window (the display is checked
// first, as for the show); --bench alone draws headless without asking for one.
TEST(HostLoop, WindowedBenchOpensARealWindowAndPrintsTheTable) {
    const LoaderStep steps[] = {step0};
    for (const bool windowed : {true, false}) {
        FakeScript script;
        script.positions = {{31, 0}, {33, 63}, {34, 0}, {34, 10}, {36, 5}, {36, 6}, {36, 7}};
        const std::vector<std::string> args =
            windowed ? std::vector<std::string>{"--bench", "--windowed"} : std::vector<std::string>{"--bench"};
        const HostRun run = run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 1), args);
        EXPECT_EQ(run.exit_code, 0) << windowed;
        EXPECT_EQ(lines_starting(run, "display").size(), windowed ? 1u : 0u) << windowed;
        EXPECT_EQ(lines_starting(run, "open "),
                  std::vector<std::string>{windowed ? "open 640x480 window glimmer haven xmas demo 2003"
                                                    : "open 640x480 window glimmer haven xmas demo 2003 (headless)"})
            << windowed;
        ASSERT_FALSE(run.output.empty()) << windowed;
        EXPECT_TRUE(std::find(run.output.begin(), run.output.end(),
                              "scene  start   frames  mean ms  worst ms  p99.9 ms  cpu ms  layers") != run.output.end())
            << windowed;
    }
}

TEST(HostLoop, ShotsNotTakenAreNamedAndFailTheRun) {
    // The run stops on the third playback frame: 34/10 has its picture, 35/0 and
    // 34/60 never come, and the end names both with an error.
    const LoaderStep steps[] = {step0};
    FakeScript script;
    script.positions = {{31, 0}, {34, 10}, {34, 20}, {35, 0}};
    script.quit_on_swap = 66;  // 64 loading frames, then two of playback
    const std::string dir = testing::TempDir() + "host_loop_shots";
    const HostRun run = run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 1),
                                 {"--shots", dir, "--at", "35/0,L63,34/10,34/60"});
    EXPECT_EQ(run.exit_code, 1);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.back(), "xmasdemo: no picture for 34/60, 35/0 (the run stopped before them)");
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), "xmasdemo: wrote " + dir + "/shot-34-10.png"), 1);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), "xmasdemo: wrote " + dir + "/shot-L63.png"), 1);
}

TEST(HostLoop, AllShotsTakenEndsWithoutError) {
    const LoaderStep steps[] = {step0};
    FakeScript script;
    script.positions = {{31, 0}, {34, 10}, {34, 20}, {35, 0}};
    const std::string dir = testing::TempDir() + "host_loop_all_shots";
    const HostRun run = run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 1),
                                 {"--shots", dir, "--at", "34/15,L0"});
    EXPECT_EQ(run.exit_code, 0);
    std::vector<std::string> reports;  // all but the progress lines
    for (const std::string& line : run.errors)
        if (line.find(" of show rendered") == std::string::npos) reports.push_back(line);
    EXPECT_EQ(reports, (std::vector<std::string>{"xmasdemo: wrote " + dir + "/shot-L0.png",
                                                 "xmasdemo: wrote " + dir + "/shot-34-15.png"}));
}

TEST(HostLoop, WithoutSoundTheShowPlaysAndSaysSoOnce) {
    // No device at start: the notice once on stderr and under the loading bar, the
    // whole timeline played, exit 0. A device lost later: one line when it goes.
    const LoaderStep steps[] = {step0};
    const std::string notice = "xmasdemo: no sound device: playing without sound (no audio driver)";
    for (const bool at_start : {true, false}) {
        FakeScript script;
        script.no_sound = at_start;
        script.sound_lost_on_swap = at_start ? -1 : 66;  // on the third playback frame
        script.positions = {{31, 0}, {33, 63}, {34, 0}, {34, 10}, {36, 5}, {36, 6}, {36, 7}};
        const HostRun run =
            run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 1), {"--windowed"});
        EXPECT_EQ(run.exit_code, 0) << at_start;
        EXPECT_EQ(lines_starting(run, "layer ").size(), 5u) << at_start;
        const std::vector<std::string> told =
            at_start ? std::vector<std::string>{notice}
                     : std::vector<std::string>{"xmasdemo: the sound device was lost: the show goes on without sound"};
        EXPECT_EQ(run.errors, told) << at_start;
        const size_t lines = lines_starting(run, "loading line no sound device: playing without sound").size();
        EXPECT_EQ(lines, at_start ? 64u : 0u) << "one a loading frame, all of them";
    }
}

TEST(HostLoop, SpaceHoldsTheShowAndItsClock) {
    // Space on the third playback frame's pump (after 64 loading frames and the warning
    // card's 295 frames of 16 999 us and its black one), again 40 pumps (400 ms of
    // sleeps) later: no frame is drawn meanwhile, the sound is held and resumed around
    // it, and the held time counts in no frame's duration.
    const LoaderStep steps[] = {step0};
    FakeScript script;
    script.frame_us = 16999;
    script.positions = {{31, 0}, {33, 63}, {34, 0}, {34, 10}, {36, 5}, {36, 6}, {36, 7}};
    script.pauses = {{66 + 296, 40}};
    const HostRun run = run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 1), {"--windowed"});
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> expected = {
        layer_line("a", 31, 0, 1984, 0, 0),
        layer_line("a", 33, 63, 1984, 16, 16),
        layer_line("b", 34, 0, 2176, 32, 16),   // drawn after the pause: as if there were none
        layer_line("b", 34, 10, 2176, 48, 16),
        layer_line("c", 36, 5, 2208, 64, 16, 48),
    };
    EXPECT_EQ(lines_starting(run, "layer "), expected);
    EXPECT_EQ(lines_starting(run, "audio_pause"),
              (std::vector<std::string>{"audio_pause 1 at swap 362", "audio_pause 0 at swap 362"}));
    EXPECT_LT(index_of(run, "audio_pause 0"), index_of(run, "layer b 34/0"));
    EXPECT_GT(index_of(run, "audio_pause 1"), index_of(run, "layer a 33/63"));
}

TEST(HostLoop, APauseDrawsItsFrameAgainWhenTheDrawableChanges) {
    // Space as above; 20 pumps into the pause the drawable changes: a new size (a
    // full-screen switch), or the same size in another window (a switched display
    // mode). The held frame is drawn again once, with its own arguments and no time
    // passed, and presented while the sound stays held; the show then resumes as if
    // there had been no pause. The fake hears one position per swap, so the redraw's
    // swap takes the repeated 33/63.
    struct Case {
        const char* what;
        std::pair<int, int> size;
        bool fullscreen;
    };
    for (const Case& c : {Case{"a new size", {1920, 1080}, true}, Case{"another window", {640, 480}, true}}) {
        SCOPED_TRACE(c.what);
        const LoaderStep steps[] = {step0};
        FakeScript script;
        script.frame_us = 16999;
        script.positions = {{31, 0}, {33, 63}, {33, 63}, {34, 0}, {34, 10}, {36, 5}, {36, 6}, {36, 7}};
        script.pauses = {{66 + 296, 40}};
        script.change_on_paused_pump = 20;
        script.changed_size = c.size;
        script.changed_fullscreen = c.fullscreen;
        const HostRun run =
            run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 1), {"--windowed"});
        ASSERT_EQ(run.exit_code, 0);
        const std::vector<std::string> expected = {
            layer_line("a", 31, 0, 1984, 0, 0),
            layer_line("a", 33, 63, 1984, 16, 16),
            layer_line("a", 33, 63, 1984, 16, 0),   // the held frame again, in the new drawable
            layer_line("b", 34, 0, 2176, 32, 16),
            layer_line("b", 34, 10, 2176, 48, 16),
            layer_line("c", 36, 5, 2208, 64, 16, 48),
        };
        EXPECT_EQ(lines_starting(run, "layer "), expected);
        const size_t changed = index_of(run, "drawable ");
        const size_t redrawn = index_of(run, "layer a 33/63 start 1984 t 16 dt 0");
        EXPECT_LT(index_of(run, "audio_pause 1"), changed);
        EXPECT_LT(changed, redrawn);
        EXPECT_LT(redrawn, index_of(run, "audio_pause 0"));
        EXPECT_EQ(lines_starting(run, "audio_pause"),
                  (std::vector<std::string>{"audio_pause 1 at swap 362", "audio_pause 0 at swap 363"}))
            << "one swap presents the redrawn frame during the pause";
    }
}

TEST(HostLoop, AMinimisedWindowDrawsNothingWhileTheShowGoesOn) {
    // The drawable is 0 x 0 for two frames of playback: those frames draw no layer,
    // yet the song and the show's clock go on, and the next frame draws where the
    // show is by then. Playback's third frame comes after 362 swaps (the loading
    // phase's, the card's and the pause's, then two frames).
    const LoaderStep steps[] = {step0};
    FakeScript script;
    script.frame_us = 16999;
    script.positions = {{31, 0}, {33, 63}, {34, 0}, {34, 10}, {36, 5}, {36, 6}, {36, 7}};
    script.minimised_swaps = {362, 362 + 2};
    const HostRun run = run_host(script, make_show(timeline_words, std::size(timeline_words), steps, 1), {"--windowed"});
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> expected = {
        layer_line("a", 31, 0, 1984, 0, 0),
        layer_line("a", 33, 63, 1984, 16, 16),
        layer_line("c", 36, 5, 2208, 64, 16, 48),   // 34/0 and 34/10 passed while minimised
    };
    EXPECT_EQ(lines_starting(run, "layer "), expected);
    EXPECT_LT(index_of(run, "layer c"), index_of(run, "release_gl_helpers"));
}

TEST(HostLoop, VerboseLetsTheSoundLibrariesSpeak) {
    const LoaderStep steps[] = {step0};
    const uint32_t words[] = {1, 0, 0};
    for (const bool verbose : {false, true}) {
        const std::vector<std::string> args = verbose ? std::vector<std::string>{"--windowed", "--verbose"}
                                                      : std::vector<std::string>{"--windowed"};
        const HostRun run = run_host(FakeScript{}, make_show(words, std::size(words), steps, 1), args);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(lines_starting(run, "audio_set_verbose").size(), verbose ? 1u : 0u);
        if (verbose) {
            EXPECT_LT(index_of(run, "audio_set_verbose"), index_of(run, "music_init"));
        }
    }
}

namespace {

// A scene added the way the show's own are: its layer and warm-up, its record and one
// timeline row. Its layer logs like the others; its warm-up logs with the swaps so far.
int draw_test_card(int o, int r, int s, int t, int f) { return log_layer("card", o, r, s, t, f); }
void warm_test_card() { fake_log("warm_up test_card after " + std::to_string(fake_swap_count()) + " swaps"); }
int step_test_card() { return step_log(9); }
const LayerRecord test_card_layers[] = {{draw_test_card, "draw_test_card", 0.0f}};
const LoaderStep test_card_steps[] = {step_test_card};
const SceneRecord test_card_scene = {"test_card", test_card_layers, test_card_steps, {}, warm_test_card};

const LayerRecord abc_layers[] = {{layer_a, "layer_a", 0.0f}, {layer_b, "layer_b", 0.0f}};
const LoaderStep abc_steps[] = {step0, step1};
const SceneRecord abc_scenes = {"abc", abc_layers, abc_steps, {}, nullptr};

const LoaderStepRow step_rows[] = {{step0, "step0"}, {step1, "step1"}, {step_test_card, "step_test_card"}};
const SceneRecord* const records[] = {&abc_scenes, &test_card_scene};
const TimelineRow rows[] = {
    {at(31, 0), "a", {layer_a}, {3}},
    {at(34, 0), "card", {layer_b, draw_test_card}, {}},   // the added row
    {at(36, 0), "end", {}, {}},
};

}  // namespace

TEST(HostLoop, AnAddedSceneIsItsRecordAndOneTimelineRow) {
    ShowTables tables;
    const ShowContent show = derive_show(records, step_rows, rows, tables);
    // Its layer takes the next number; its step and warm-up join the loading phase.
    const std::vector<uint32_t> words = {3, at(31, 0), 1, 0, 1, 3, at(34, 0), 2, 1, 2, 0, at(36, 0), 0};
    EXPECT_EQ(std::vector<uint32_t>(show.script_words, show.script_words + show.script_word_count), words);
    FakeScript script;
    script.frame_us = 16000;
    script.positions = {{31, 0}, {34, 0}, {36, 0}};
    const HostRun run = run_host(script, show, {"--windowed"});
    ASSERT_EQ(run.exit_code, 0);
    // The warm-up runs in the frame of the last step, before that frame is presented.
    EXPECT_EQ(lines_starting(run, "step "), (std::vector<std::string>{"step 0", "step 1", "step 9"}));
    EXPECT_EQ(lines_starting(run, "warm_up "), std::vector<std::string>{"warm_up test_card after 2 swaps"});
    EXPECT_EQ(index_of(run, "warm_up ") - 1, index_of(run, "step 9"));
    EXPECT_EQ(lines_starting(run, "layer card"),
              std::vector<std::string>{layer_line("card", 34, 0, 2176, 16, 16, 16)});
}

// A timeline row whose layer no record holds leaves the show without script words,
// so start-up fails instead of playing another layer.
TEST(HostLoop, ARowNamingALayerOfNoRecordIsRefused) {
    const SceneRecord* const only_abc[] = {&abc_scenes};
    ShowTables tables;
    const ShowContent show = derive_show(only_abc, step_rows, rows, tables);
    EXPECT_EQ(show.script_word_count, 0u);
    const HostRun run = run_host(FakeScript{}, show, {"--windowed"});
    EXPECT_NE(run.exit_code, 0);
    EXPECT_TRUE(lines_starting(run, "step ").empty());
}

// --list-scenes prints the timeline with each row's layers, the steps its records need
// and the seconds of song it starts at, after the capture's frame rate and first frame.
TEST(HostLoop, ListScenesPrintsTheTimeline) {
    ShowTables tables;
    const ShowContent show = derive_show(records, step_rows, rows, tables);
    const HostRun run = run_host(FakeScript{}, show, {"--list-scenes", "--fps", "30"});
    ASSERT_EQ(run.exit_code, 0);
    const std::vector<std::string> expected = {
        "fps\t30",
        "first_playback_frame\t232",   // 3 steps + 63 fading frames, 151 of the card, 15 of pause at 30 fps
        "warm_ups\ttest_card",
        "index\tname\tstart\tposition\tsong_seconds\tlayers\tloader_steps\tcurves\tafterimage_ms",
        "0\ta\t31/0\t1984\t496.000\tlayer_a\tstep0,step1\t3\t-",
        "1\tcard\t34/0\t2176\t544.000\tlayer_b,draw_test_card\tstep0,step1,step_test_card\t-\t-",
        "2\tend\t36/0\t2304\t576.000\t-\t-\t-\t-",
    };
    EXPECT_EQ(run.output, expected);
}
