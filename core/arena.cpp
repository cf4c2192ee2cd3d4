// The arena: one zero-filled 8 MiB block handed out front to back, freed whole.
#include "core/arena.h"

#include <cstdint>

#include <cstdlib>
#include <cstring>

namespace {
struct Arena {
    uint8_t* base = nullptr;   // block from malloc; null when not started
    uint8_t* next = nullptr;   // first byte not yet handed out
    int remaining = 0;         // bytes still available
    int capacity = 0;          // arena_capacity while started
};
Arena arena;  // main thread only
}  // namespace

int arena_start() {
    arena.base = static_cast<uint8_t*>(malloc(arena_capacity));
    if (!arena.base) return 0;
    memset(arena.base, 0, arena_capacity);
    arena.next = arena.base;
    arena.remaining = arena.capacity = arena_capacity;
    return 1;
}

void* arena_alloc(int size) {
    // Rounded to 8 so that every table of pointers or doubles handed out is aligned.
    if (size < 0 || !arena.base) return nullptr;
    const int64_t rounded = (int64_t(size) + 7) & ~int64_t(7);
    if (rounded > arena.remaining) return nullptr;
    uint8_t* p = arena.next;
    arena.next += rounded;
    arena.remaining -= int(rounded);
    return p;
}

int arena_release() {
    free(arena.base);
    arena = Arena{};
    return 1;
}

int arena_remaining() { return arena.remaining; }
