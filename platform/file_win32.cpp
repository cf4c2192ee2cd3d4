// Files on Windows: Win32 handles; system error codes are mapped to errno values.
#include "platform/file.h"

#include <windows.h>

#include <cerrno>

namespace {

// Creates, writes, flushes, closes and replaces files through Win32 handles. Calls that report a
// result return 0 or an errno value, which errno_of derives from the thread's last error, giving
// EIO for codes it does not list. The handle travels in PlatformFile as an integer: creation sets
// it, handle_of casts it back, and closing resets it to -1. A new file is opened without sharing,
// so it has to be closed before platform_file_replace can move it.
int errno_of(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_INVALID_HANDLE: return EBADF;
    default: return EIO;
    }
}

HANDLE handle_of(PlatformFile file) { return reinterpret_cast<HANDLE>(file.handle); }

}  // namespace

// Windows has no per-process file size limit: an oversized write fails on its own.
void platform_file_limit_as_error() {}

// CREATE_NEW refuses a name that exists, giving EEXIST, and on failure *file stays untouched.
int platform_file_create_new(const char* path, PlatformFile* file) {
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
    file->handle = reinterpret_cast<intptr_t>(h);
    return 0;
}

// A negative offset writes at the current position. On failure, part of the data may already be in
// the file.
int platform_file_write(PlatformFile file, const uint8_t* bytes, size_t count, int64_t offset) {
    HANDLE h = handle_of(file);
    LARGE_INTEGER saved{}, target{};
    if (offset >= 0) {
        // Writes at an offset leave the end position as it was, as pwrite does.
        target.QuadPart = offset;
        // Moving by zero from the current position only reads it into saved.
        if (!SetFilePointerEx(h, LARGE_INTEGER{}, &saved, FILE_CURRENT) ||
            !SetFilePointerEx(h, target, nullptr, FILE_BEGIN))
            return errno_of(GetLastError());
    }
    int result = 0;
    while (count > 0) {
        // WriteFile counts in 32 bits, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const DWORD chunk = count > 0x40000000u ? 0x40000000u : DWORD(count);
        DWORD written = 0;
        if (!WriteFile(h, bytes, chunk, &written, nullptr)) {
            result = errno_of(GetLastError());
            break;
        }
        // Without this exit, a write that makes no progress would loop forever.
        if (written == 0) {
            result = ENOSPC;
            break;
        }
        bytes += written;
        count -= written;
    }
    // The position is restored even after a failed write, whose error takes precedence over this
    // one.
    if (offset >= 0 && !SetFilePointerEx(h, saved, nullptr, FILE_BEGIN) && result == 0)
        result = errno_of(GetLastError());
    return result;
}

int platform_file_sync(PlatformFile file) {
    return FlushFileBuffers(handle_of(file)) ? 0 : errno_of(GetLastError());
}

// Windows cannot flush a folder; the write-through rename below makes it durable.
int platform_sync_folder_of(const char*) { return 0; }

int platform_file_close(PlatformFile* file) {
    if (file->handle == -1) return EBADF;
    const BOOL closed = CloseHandle(handle_of(*file));
    // Cleared even when closing fails, so a second call returns EBADF.
    file->handle = -1;
    return closed ? 0 : errno_of(GetLastError());
}

int platform_file_replace(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : errno_of(GetLastError());
}

void platform_file_remove(const char* path) { DeleteFileA(path); }

bool platform_is_directory(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    // The invalid value has every bit set, so without the first test a missing path would pass for
    // a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

uint64_t platform_process_id() { return GetCurrentProcessId(); }
