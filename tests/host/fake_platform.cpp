// Fake platform for host tests: no window, a scripted clock, a log of calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/platform.h"
#include "tests/host/fakes.h"

namespace {
FakeScript script;
std::vector<std::string> log_lines;
int swaps = 0;
uint64_t counter_us = 0;
void (*quit_handler)() = nullptr;
void (*pause_handler)() = nullptr;
size_t pause_index = 0;      // the next entry of script.pauses
int pumps_paused = -1;       // pumps since the pause began; -1 when not paused
bool virtual_clock = false;
bool use_mode_switch = false;
bool mode_switched = false;  // the fake display runs at the window's size
int drawable_width = 640, drawable_height = 480;
bool fullscreen_now = false;
}  // namespace

const FakeScript& fake_script() { return script; }

void fake_log(const std::string& line) { log_lines.push_back(line); }
int fake_swap_count() { return swaps; }

bool headless_run = false;
void platform_set_headless(bool headless) { headless_run = headless; }
bool platform_is_headless() { return headless_run; }
bool platform_display_available() {
    fake_log("display");
    return !script.no_display;
}
MessageBoxResult platform_ask_yes_no(const char* text, const char* caption) {
    fake_log(std::string("ask ") + text + " | " + caption);
    return script.yes_no_fails ? MessageBoxResult::failed : MessageBoxResult::no;
}
MessageBoxResult platform_show_ok(const char* text, const char* caption) {
    fake_log(std::string("box ") + text + " | " + caption);
    return MessageBoxResult::ok;
}
void platform_use_mode_switch(bool on) { use_mode_switch = on; }
bool platform_open_window(int width, int height, bool fullscreen, const char* title) {
    fake_log("open " + std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full " : " window ") +
             title + (headless_run ? " (headless)" : ""));
    if (fullscreen && use_mode_switch) {
        mode_switched = true;
        fake_log("mode switched to " + std::to_string(width) + "x" + std::to_string(height));
    }
    return true;
}
bool platform_is_fullscreen() { return fullscreen_now; }
bool platform_set_fullscreen(bool) { return false; }
void platform_drawable_size(int* width, int* height) {
    const bool minimised = swaps >= script.minimised_swaps.first && swaps < script.minimised_swaps.second;
    *width = minimised ? 0 : drawable_width;
    *height = minimised ? 0 : drawable_height;
}
double platform_refresh_rate() { return script.refresh_rate; }
void platform_swap_buffers() {
    ++swaps;
    if (!virtual_clock) counter_us += script.frame_us;
}
void platform_set_swap_interval(int) {}
void platform_close_window() {
    fake_log("close");
    if (mode_switched) fake_log("mode restored");
    mode_switched = false;
}
void* platform_gl_proc_address(const char*) { return nullptr; }
void platform_pump_events() {
    if (script.quit_on_swap >= 0 && swaps >= script.quit_on_swap && quit_handler) quit_handler();
    if (script.stop_signal_on_swap >= 0 && swaps >= script.stop_signal_on_swap) std::raise(SIGTERM);
    if (pause_index >= script.pauses.size() || !pause_handler) return;
    const auto [at_swaps, held] = script.pauses[pause_index];
    if (pumps_paused < 0 && swaps >= at_swaps) {
        fake_log("space at swap " + std::to_string(swaps));
        pumps_paused = 0;
        pause_handler();
    } else if (pumps_paused >= 0 && ++pumps_paused == script.change_on_paused_pump) {
        drawable_width = script.changed_size.first, drawable_height = script.changed_size.second;
        fullscreen_now = fullscreen_now != script.changed_fullscreen;
        fake_log("drawable " + std::to_string(drawable_width) + "x" + std::to_string(drawable_height) +
                 (fullscreen_now ? " full" : " window") + " at swap " + std::to_string(swaps));
    } else if (pumps_paused >= 0 && pumps_paused >= held) {
        fake_log("space at swap " + std::to_string(swaps));
        pumps_paused = -1;
        ++pause_index;
        pause_handler();
    }
}
void platform_set_quit_handler(void (*on_quit)()) { quit_handler = on_quit; }
void platform_set_pause_handler(void (*on_pause)()) { pause_handler = on_pause; }
bool platform_warned_before_start() { return false; }
uint64_t platform_input_presses() { return script.press_on_swap >= 0 && swaps >= script.press_on_swap ? 1 : 0; }
uint64_t platform_counter() { return counter_us; }
uint64_t platform_counter_frequency() { return 1000000; }
void platform_sleep_ms(int ms) { counter_us += ms > 0 ? uint64_t(ms) * 1000 : 1; }
void platform_use_virtual_clock(uint64_t) { virtual_clock = true; }
bool platform_virtual_clock() { return virtual_clock; }
void platform_set_virtual_counter(uint64_t) {}
double platform_peak_resident_mb() { return 0.0; }
double platform_process_cpu_seconds() { return 0.0; }
bool platform_start_thread(int (*)(void*), void*, const char*) { return false; }
void platform_read_frame(uint8_t* rgb, int width, int height) {
    std::fill(rgb, rgb + size_t(width) * height * 3, uint8_t(0));
}

namespace {
// Where a run's child is a fresh start of this program (rather than a fork), it
// repeats the test from its beginning, passing the earlier runs without running
// them and reading their logs again. Logs therefore stay until the test is over;
// only the first start removes them.
bool first_start() { return GTEST_FLAG_GET(internal_run_death_test).empty(); }

std::vector<std::string> logs_of_test;

void remove_logs() {
    if (!first_start()) return;
    for (const std::string& path : logs_of_test) std::remove(path.c_str());
    logs_of_test.clear();
}

// Where the run's child writes its stderr: next to its log.
std::string errors_path(const std::string& log_path) { return log_path + ".stderr"; }
std::string output_path(const std::string& log_path) { return log_path + ".stdout"; }

// The log file of the current run: in the working folder, named after the test
// and the run's index within it, so that a fresh child finds the same name.
std::string run_log_path() {
    static std::string test_seen;
    static int index = 0;
    static const bool cleanup_registered = std::atexit(remove_logs) == 0;
    (void)cleanup_registered;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    if (test != test_seen) {
        remove_logs();
        test_seen = test;
        index = 0;
    }
    std::string path = "host_run_" + test + "_" + std::to_string(index++) + ".log";
    if (first_start()) {
        for (const std::string& file : {path, errors_path(path), output_path(path)}) {
            std::remove(file.c_str());
            logs_of_test.push_back(file);
        }
    }
    return path;
}

[[noreturn]] void run_child(const std::string& path, const FakeScript& s, const ShowContent& show,
                            std::vector<std::string> args) {
    if (!std::freopen(errors_path(path).c_str(), "w", stderr)) std::_Exit(4);
    if (!std::freopen(output_path(path).c_str(), "w", stdout)) std::_Exit(4);
    script = s;
    std::vector<char*> argv{const_cast<char*>("xmasdemo")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = demo_main(int(argv.size()) - 1, argv.data(), show);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : log_lines) out << line << "\n";
    out << "exit " << code << "\n";
    out.close();
    fflush(stderr);
    fflush(stdout);
    std::_Exit(out ? 0 : 3);
}
}  // namespace

HostRun run_host(const FakeScript& s, const ShowContent& show, std::vector<std::string> args) {
    // The host's flags live for the whole process: each run gets a process of its
    // own through GoogleTest's death-test machinery, and reports through a file.
    HostRun run;
    const std::string path = run_log_path();
    fflush(nullptr);
    EXPECT_EXIT(run_child(path, s, show, args), ::testing::ExitedWithCode(0), "");
    std::string line;
    std::ifstream errors(errors_path(path), std::ios::binary);
    while (std::getline(errors, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a text-mode stream on Windows
        run.errors.push_back(line);
    }
    std::ifstream output(output_path(path), std::ios::binary);
    while (std::getline(output, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        run.output.push_back(line);
    }
    std::ifstream in(path, std::ios::binary);
    while (std::getline(in, line)) {
        if (line.rfind("exit ", 0) == 0)
            run.exit_code = std::stoi(line.substr(5));
        else
            run.log.push_back(line);
    }
    return run;
}
