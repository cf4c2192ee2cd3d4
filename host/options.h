// Command line of the demo. With no argument the program asks the full-screen
// question and plays in a window, exactly as without a command line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class RunMode { interactive, capture, shots, bench, list_scenes };

// One requested screenshot: the first frame at or after a song position, or a
// frame of the loading phase (0-based).
struct ShotRequest {
    bool loading;            // true: `frame` counts loading-phase frames
    uint32_t position;       // song position (order * 64 + row) when !loading
    int frame;               // loading frame index when loading
    std::string label;       // as written on the command line, used in the file name
};

struct DemoOptions {
    RunMode mode = RunMode::interactive;
    int fullscreen = -1;             // -1 ask, 0 windowed, 1 full screen
    bool mode_switch = false;        // full screen by switching the display to 640 x 480
    std::string output;              // capture: video file; shots: directory
    std::vector<ShotRequest> shots;  // sorted: loading frames first, then by position
    int fps = 60;                    // frames per second of the virtual clock
    bool gentle = false;             // play the calmer version (no flashing over large areas)
    bool verbose = false;            // let the sound libraries' own diagnostics through
    int sprite_buffer = -1;          // soft sprites at reduced resolution: 1 on, 0 off, -1 by driver
    int width = 640, height = 480;   // --size: pixels of a headless run's frame (captures, shots, bench)
    bool size_set = false;
    // --render-size: pixels the show is drawn at before it is scaled to the drawable;
    // 0 x 0 (native) draws at the drawable's own size; -1 x -1 (default) by driver.
    int render_width = -1, render_height = -1;
    bool name_seed_set = false;
    uint32_t name_seed = 0;
};

// Parses argv; on error, --help or --version prints to stderr/stdout and returns false
// with *exit_code set (0 for --help and --version, 2 for a usage error).
// Largest --size: 3840 x 2160 (either way round).
constexpr int max_frame_side = 3840;
[[nodiscard]] bool parse_options(int argc, char** argv, DemoOptions* options, int* exit_code);
