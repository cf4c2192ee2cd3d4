// Output services on POSIX systems: libpng for pictures, posix_spawn for the encoder.
#include "platform/output.h"

#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

extern char** environ;

bool platform_write_png(const char* path, const uint8_t* rgb, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path, 0, rgb, width * 3, nullptr)) {
        fprintf(stderr, "xmasdemo: cannot write %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

const char* platform_child_processes_missing() { return nullptr; }

bool platform_spawn(const std::vector<std::string>& args, bool pipe_input, ChildProcess* child) {
    *child = ChildProcess{};
    if (args.empty()) return false;
    signal(SIGPIPE, SIG_IGN);  // a dead child shows as a failed write instead
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (pipe_input) {
        if (pipe(fds) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return false;
        }
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_input) {
        close(fds[0]);
        if (err != 0) close(fds[1]); else child->input = fds[1];
    }
    if (err != 0) return false;
    child->id = pid;
    return true;
}

bool platform_write_child(const ChildProcess& child, const uint8_t* data, size_t size) {
    if (child.input < 0) return false;
    while (size > 0) {
        const ssize_t n = write(child.input, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void platform_close_child_input(ChildProcess* child) {
    if (child->input >= 0) close(child->input);
    child->input = -1;
}

bool platform_wait_child(ChildProcess* child) {
    if (child->id < 0) return false;
    int status = 0;
    bool waited = true;
    while (waitpid(pid_t(child->id), &status, 0) < 0)
        if (errno != EINTR) {
            waited = false;
            break;
        }
    child->id = -1;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* platform_headless_note() { return nullptr; }

bool platform_stderr_is_terminal() { return isatty(STDERR_FILENO) != 0; }
