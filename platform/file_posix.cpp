// Files on POSIX systems: descriptors, so that short writes and errno reach the caller.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

// The setting covers the whole process and is inherited by programs it executes.
void platform_file_limit_as_error() { std::signal(SIGXFSZ, SIG_IGN); }

int platform_file_create_new(const char* path, PlatformFile* file) {
    // O_EXCL makes the existence check and the creation one step, so two processes cannot both
    // create path.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    file->handle = fd;
    return 0;
}

int platform_file_write(PlatformFile file, const uint8_t* bytes, size_t count, int64_t offset) {
    const int fd = int(file.handle);
    while (count > 0) {
        // pwrite leaves the descriptor's own position alone, so after a patch at an offset the
        // next append continues where the last one ended.
        const ssize_t n = offset < 0 ? ::write(fd, bytes, count) : ::pwrite(fd, bytes, count, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        // A zero result sets no errno and would loop forever if retried, so it ends the call as
        // ENOSPC.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        bytes += n;
        count -= size_t(n);
        // A short write of 4 out of 10 bytes at offset 100 leaves 6 to write at 104.
        if (offset >= 0) offset += n;
    }
    return 0;
}

int platform_file_sync(PlatformFile file) {
    while (::fsync(int(file.handle)) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int platform_sync_folder_of(const char* path) {
    const std::string name = path;
    const size_t slash = name.find_last_of('/');
    // "out.bin" gives ".", "/out.bin" gives "/" and "a/b/out.bin" gives "a/b".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // Some file systems cannot sync a folder at all; they have nothing to lose.
        if (errno != EINVAL && errno != EROFS) error = errno;
        break;
    }
    ::close(fd);
    return error;
}

int platform_file_close(PlatformFile* file) {
    if (file->handle < 0) return EBADF;
    // Not retried on EINTR: Linux has already released the descriptor, and its number may belong
    // to another thread's file by then.
    const int result = ::close(int(file->handle));
    file->handle = -1;
    return result == 0 ? 0 : errno;
}

// Fails with EXDEV when the two paths lie on different file systems.
int platform_file_replace(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }

void platform_file_remove(const char* path) { ::unlink(path); }

bool platform_is_directory(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t platform_process_id() { return uint64_t(::getpid()); }
