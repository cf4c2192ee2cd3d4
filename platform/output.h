// Output services of headless runs: PNG pictures, the video encoder's child
// process, and whether the error stream is a terminal. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes an RGB picture (rows top first, width * 3 bytes each) as a PNG file at
// path. False, after a one-line reason on stderr, when it cannot.
[[nodiscard]] bool platform_write_png(const char* path, const uint8_t* rgb, int width, int height);

// A child process started from an argument vector (never through a shell).
struct ChildProcess {
    int64_t id = -1;     // the system's process id; -1 when none runs
    int input = -1;      // write end of the pipe to its standard input; -1 when none
};
// Null when this build can start child processes; otherwise why it cannot (one line).
[[nodiscard]] const char* platform_child_processes_missing();
// Starts args[0] (looked up on the search path) with args; with pipe_input its
// standard input is a pipe whose write end is child->input. False when it cannot start.
[[nodiscard]] bool platform_spawn(const std::vector<std::string>& args, bool pipe_input, ChildProcess* child);
// Writes all of data to the child's input; false once the child no longer reads.
[[nodiscard]] bool platform_write_child(const ChildProcess& child, const uint8_t* data, size_t size);
// Closes the child's input, so that it sees the end of its data.
void platform_close_child_input(ChildProcess* child);
// Waits for the child to end; true when it exited with status 0.
[[nodiscard]] bool platform_wait_child(ChildProcess* child);

// Null where headless runs draw without any display; otherwise one line saying how
// they show instead (for --help).
[[nodiscard]] const char* platform_headless_note();

// True when stderr is an interactive terminal (progress lines then rewrite themselves).
[[nodiscard]] bool platform_stderr_is_terminal();
