// Fakes of the platform and the music for running the host in a test: a scripted
// song position per frame, a counter that advances a fixed time per frame, and a
// log of what the host did. Runs happen in a child process (the host's flags
// live for the whole process), which sends its log back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/show.h"

struct FakeScript {
    std::vector<std::pair<int, int>> positions;   // (order, row) heard on playback frame k (last repeats)
    uint64_t frame_us = 16667;                    // counter time each swap takes, microseconds
    int quit_on_swap = -1;                        // raise quit during the pump after this many swaps
    int press_on_swap = -1;                       // a key is pressed after this many swaps
    bool yes_no_fails = false;                    // the question box cannot be shown
    double refresh_rate = 60.0;
    bool no_display = false;                      // only an invisible video driver is there
    bool no_sound = false;                        // no sound device at start: the output is silent
    bool music_init_fails = false;                // the music cannot start (a start-up failure after the window)
    int stop_signal_on_swap = -1;                 // SIGTERM arrives during the pump after this many swaps
    int sound_lost_on_swap = -1;                  // the device goes after this many swaps
    // Space presses: (swaps, pumps): pressed at the first pump after that many swaps,
    // and again (resuming) after that many more pumps.
    std::vector<std::pair<int, int>> pauses;
    // The drawable changes at this pump of a pause (counted as pauses' are): to
    // changed_size, and to full screen or back when changed_fullscreen.
    int change_on_paused_pump = -1;
    std::pair<int, int> changed_size = {640, 480};
    bool changed_fullscreen = false;
    // The window is minimised (a 0 x 0 drawable) from the first to before the second swap count.
    std::pair<int, int> minimised_swaps = {-1, -1};
};

// Runs demo_main(args) in a child with the fakes and returns the child's log and exit code.
struct HostRun {
    std::vector<std::string> log;
    std::vector<std::string> errors;   // the lines the child printed on stderr
    std::vector<std::string> output;   // ... and on stdout
    int exit_code = -1;
};
HostRun run_host(const FakeScript& script, const ShowContent& show, std::vector<std::string> args);

// In the child: appends one line to the log.
void fake_log(const std::string& line);
int fake_swap_count();
