// The arena: one zero-filled 8 MiB block for the load-time tables, handed out front
// to back and freed whole at shutdown.
//
//   if (!arena_start()) return 0;
//   auto* t = static_cast<Table*>(arena_alloc(sizeof(Table)));   // null when full
//   ...
//   arena_release();
#pragma once

constexpr int arena_capacity = 8 * 1024 * 1024;   // bytes
[[nodiscard]] int arena_start();            // 1 on success, 0 when the block cannot be allocated
[[nodiscard]] void* arena_alloc(int size);  // size in bytes, rounded up to 8; zeroed memory owned by
                                            // the arena until arena_release; null when it does not fit
int arena_release();                        // frees the block; always 1
int arena_remaining();                      // bytes still free (0 when not started)
