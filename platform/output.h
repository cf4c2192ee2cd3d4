// Output services of headless runs: PNG pictures, the video encoder's child
// process, checks of where output goes, and whether the error stream is a
// terminal. Main thread only, but for platform_write_child (below).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/stop.h"   // stop requests from outside, which captures honour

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
// True when program is an executable file in a folder of the search path.
[[nodiscard]] bool platform_program_on_path(const char* program);
// Starts args[0] (looked up on the search path) with args, in a process group of
// its own so that a Ctrl-C at the terminal reaches only this program; with
// pipe_input its standard input is a pipe whose write end is child->input. A
// child that stops reading shows as a failed write, never as the end of this
// process. 0 when started, otherwise the errno value saying why not.
[[nodiscard]] int platform_spawn(const std::vector<std::string>& args, bool pipe_input, ChildProcess* child);
// Writes all of data to the child's input; false once the child no longer reads.
// May run on another thread than the one that started the child, as long as no
// other call on the child runs meanwhile.
[[nodiscard]] bool platform_write_child(const ChildProcess& child, const uint8_t* data, size_t size);
// Closes the child's input, so that it sees the end of its data.
void platform_close_child_input(ChildProcess* child);
// Waits for the child to end: its exit code, 128 + the signal that ended it, or -1.
[[nodiscard]] int platform_wait_child(ChildProcess* child);

// 0 when a new file can be created in folder (a probe file is made and removed
// again); otherwise the errno value saying why not.
[[nodiscard]] int platform_folder_accepts_files(const char* folder);
// 0 when the existing file at path may be written; otherwise the errno value.
[[nodiscard]] int platform_file_writable(const char* path);


// Null where headless runs draw without any display; otherwise one line saying how
// they show instead (for --help).
[[nodiscard]] const char* platform_headless_note();

// True when stderr is an interactive terminal (progress lines then rewrite themselves).
[[nodiscard]] bool platform_stderr_is_terminal();
