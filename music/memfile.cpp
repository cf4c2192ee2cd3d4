// MemoryModuleFile: the file callbacks over the module embedded in the program.
#include <cstring>
#include "assets/assets.h"
#include "core/arena.h"
#include "music/music.h"

// Serves the embedded module as a seekable byte stream: opening puts a record with base, size and
// position into the arena, and that record is the handle through which read, seek and tell share
// one position, kept within 0..size.
void* memfile_open(const char*) {
    auto* file = static_cast<MemoryModuleFile*>(arena_alloc(int(sizeof(MemoryModuleFile))));
    if (!file) return nullptr;
    std::span<const uint8_t> module = soundtrack_module();
    file->size = int32_t(module.size());
    file->position = 0;
    file->base = module.data();
    return file;
}

void memfile_close(void*) {}

int32_t memfile_read(void* dest, int32_t count, void* handle) {
    auto* file = static_cast<MemoryModuleFile*>(handle);
    if (!file || !dest || count <= 0) return 0;
    int64_t left = int64_t(file->size) - file->position;
    // A request past the end is shortened: with size 100 and position 90, a read of 20 copies 10
    // bytes and the next returns 0.
    if (count > left) count = int32_t(left);
    if (count <= 0) return 0;
    std::memcpy(dest, file->base + file->position, size_t(count));
    file->position += count;
    return count;
}

void memfile_seek(void* handle, int32_t offset, uint8_t mode) {
    auto* file = static_cast<MemoryModuleFile*>(handle);
    if (!file) return;
    // Held in 64 bits so that adding the offset cannot overflow before the clamp.
    int64_t position = file->position;
    if (mode == 0) position = offset;
    else if (mode == 1) position += offset;
    else if (mode == 2) position = file->size;
    if (position < 0) position = 0;
    if (position > file->size) position = file->size;
    file->position = int32_t(position);
}

int32_t memfile_tell(void* handle) {
    auto* file = static_cast<MemoryModuleFile*>(handle);
    return file ? file->position : 0;
}
