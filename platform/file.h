// Files for tools that stream large outputs: created exclusively, written at the
// end or at an offset, renamed over their destination. Every call reports the
// first failure as an errno value (0 when all went well), so that a full disk,
// an oversized file or an input/output error reaches the user by name.
#pragma once
#include <cstddef>
#include <cstdint>

struct PlatformFile {
    intptr_t handle = -1;   // the system's file handle or descriptor; -1 when none is open
};

// Makes writes past the process's file size limit fail with EFBIG instead of
// ending the process (on systems that have such a limit). Once, at start-up.
void platform_file_limit_as_error();
// Creates path for writing; fails (EEXIST) when it exists already.
[[nodiscard]] int platform_file_create_new(const char* path, PlatformFile* file);
// Writes all count bytes at offset, or at the current end when offset < 0.
[[nodiscard]] int platform_file_write(PlatformFile file, const uint8_t* bytes, size_t count, int64_t offset);
// Flushes what was written to the file down to the disk (fsync): after it, a power
// loss cannot leave the file shorter than written.
[[nodiscard]] int platform_file_sync(PlatformFile file);
// Makes a rename or creation within path's folder durable (fsync of the folder);
// a folder that cannot be synced, as on Windows where the rename itself writes
// through, counts as done.
[[nodiscard]] int platform_sync_folder_of(const char* path);
// Closes the file (delayed write errors show here); the handle is forgotten either way.
[[nodiscard]] int platform_file_close(PlatformFile* file);
// Renames from to to, replacing to when it exists.
[[nodiscard]] int platform_file_replace(const char* from, const char* to);
// Removes path; a missing file is no error.
void platform_file_remove(const char* path);
// True when path names an existing folder.
[[nodiscard]] bool platform_is_directory(const char* path);
// This process's id (for names of temporary files).
[[nodiscard]] uint64_t platform_process_id();
