// Output services on POSIX systems: libpng for pictures, posix_spawn for the
// encoder (stop requests are in stop_posix.cpp).
#include "platform/output.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

// Pictures are written in one libpng call, while an encoder runs as a child fed through a pipe. A
// ChildProcess carries that child's state: the spawn fills in its process id and the pipe's write
// end, writes push data in, closing the input signals the end of the data, and the wait collects
// the exit status. Close before waiting, since a child that reads to the end of its input would
// otherwise never finish. The remaining functions probe the search path, output locations and the
// terminal.
extern char** environ;

bool platform_write_png(const char* path, const uint8_t* rgb, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // The stride of width * 3 is positive, so the first row in memory is the picture's top one; at
    // width 640 it is 1920 bytes, without padding.
    if (!png_image_write_to_file(&image, path, 0, rgb, width * 3, nullptr)) {
        fprintf(stderr, "xmasdemo: cannot write %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

const char* platform_child_processes_missing() { return nullptr; }

bool platform_program_on_path(const char* program) {
    const char* path = getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t colon = std::min(dirs.find(':', start), dirs.size());
        // An empty entry means the current folder, as in a shell: "/bin:" gives "/bin", then ".".
        const std::string dir = colon > start ? dirs.substr(start, colon - start) : std::string(".");
        const std::string candidate = dir + "/" + program;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = colon + 1;
    }
    return false;
}

int platform_spawn(const std::vector<std::string>& args, bool pipe_input, ChildProcess* child) {
    *child = ChildProcess{};
    if (args.empty()) return EINVAL;
    signal(SIGPIPE, SIG_IGN);  // a dead child shows as a failed write instead
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    // Close-on-exec keeps both original ends out of the child, which gets only the copy on its
    // standard input. An inherited write end would keep it from ever seeing the end of its data.
    if (pipe_input && pipe2(fds, O_CLOEXEC) != 0) return errno;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipe_input) posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // ignored here, not in the child
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // The error comes back as the return value, not through errno.
    const int err = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pipe_input) {
        // With the parent's read end left open, writing to a dead child would block on a full pipe
        // instead of failing.
        close(fds[0]);
        if (err != 0) close(fds[1]); else child->input = fds[1];
#ifdef F_SETPIPE_SZ
        // A whole video frame fits in the pipe (1 MiB, the unprivileged limit),
        // so that a write seldom waits for the child to read. Refused: the
        // default size only costs time.
        if (err == 0) (void)fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
#endif
    }
    if (err != 0) return err;
    child->id = pid;
    return 0;
}

bool platform_write_child(const ChildProcess& child, const uint8_t* data, size_t size) {
    if (child.input < 0) return false;
    while (size > 0) {
        // A write may take only part of the data, so the loop goes on from the first byte not
        // taken.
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

int platform_wait_child(ChildProcess* child) {
    if (child->id < 0) return -1;
    const pid_t pid = pid_t(child->id);
    // Cleared before the wait, so a second call returns -1 rather than waiting on an id already
    // collected.
    child->id = -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int platform_folder_accepts_files(const char* folder) {
    std::string probe = std::string(folder) + "/.xmasdemo-write-test-XXXXXX";
    // Fills in the X's in place, so probe then holds the name to unlink.
    const int fd = mkstemp(probe.data());
    if (fd < 0) return errno;
    close(fd);
    unlink(probe.c_str());
    return 0;
}

int platform_file_writable(const char* path) { return access(path, W_OK) == 0 ? 0 : errno; }

const char* platform_headless_note() { return nullptr; }

bool platform_stderr_is_terminal() { return isatty(STDERR_FILENO) != 0; }
