// Mesh chunk trees, walked in place on every call: the vertex block goes to
// glInterleavedArrays where it lies, each "mesh" chunk is one glDrawArrays.
#include <cstddef>
#include <cstring>

#include "gfx/gfx.h"
#include "glext/glext.h"

namespace {

const uint8_t* bytes(const MeshChunk* chunk) { return reinterpret_cast<const uint8_t*>(chunk); }

uint32_t word_at(const MeshChunk* chunk, int offset) {
    uint32_t value;
    std::memcpy(&value, bytes(chunk) + offset, sizeof value);
    return value;
}

bool is_vertices(const MeshChunk* chunk) { return chunk->tag == chunk_tag_vertices; }
bool is_part(const MeshChunk* chunk) { return chunk->tag == chunk_tag_part; }

}  // namespace

int chunk_header_size(const MeshChunk* chunk) {
    if (!chunk) return 0;
    switch (chunk->tag) {
        case chunk_tag_container: return 8;
        case chunk_tag_vertices: return 12;
        case chunk_tag_part: return 20;
        case chunk_tag_opaque: return 8;
        default: return 0;
    }
}

const MeshChunk* chunk_payload(const MeshChunk* chunk) {
    return reinterpret_cast<const MeshChunk*>(bytes(chunk) + chunk_header_size(chunk));
}

const MeshChunk* chunk_end(const MeshChunk* chunk) {
    return reinterpret_cast<const MeshChunk*>(bytes(chunk) + chunk->size);
}

const MeshChunk* chunk_step(const MeshChunk* chunk) {
    if (!chunk) return nullptr;
    return chunk->tag == chunk_tag_container ? chunk_payload(chunk) : chunk_end(chunk);
}

const MeshChunk* chunk_find_next(const MeshChunk* root, const MeshChunk* start,
                                 bool (*test)(const MeshChunk* chunk)) {
    // Positions are kept as offsets into the root, so no pointer is ever formed
    // past its end. Every chunk reached has been checked to lie inside the root
    // with a size of at least max(8, its header size), so each step moves forward.
    const size_t root_size = root->size;
    if (root_size < 8) return nullptr;
    size_t offset = start ? size_t(bytes(start) - bytes(root)) : 0;
    for (;;) {
        const MeshChunk* current = reinterpret_cast<const MeshChunk*>(bytes(root) + offset);
        offset += current->tag == chunk_tag_container ? size_t(chunk_header_size(current)) : current->size;
        if (offset > root_size - 8) return nullptr;
        const MeshChunk* next = reinterpret_cast<const MeshChunk*>(bytes(root) + offset);
        const size_t least = chunk_header_size(next) > 8 ? size_t(chunk_header_size(next)) : 8;
        if (next->size < least || next->size > root_size - offset) return nullptr;
        if (test(next)) return next;
    }
}

uint32_t interleaved_stride(uint32_t format) { return format == format_t2f_n3f_v3f ? 32u : 0xFFFFFFFFu; }

uint32_t mesh_vertex_count(const MeshChunk* root) {
    const MeshChunk* vert = chunk_find_next(root, nullptr, is_vertices);
    if (!vert) return 0;
    // Only whole vertices inside the chunk count, so a lock never reaches past it.
    return (vert->size - 12) / interleaved_stride(word_at(vert, 8));
}

void mesh_bind_vertices(const MeshChunk* root) {
    const MeshChunk* vert = chunk_find_next(root, nullptr, is_vertices);
    if (!vert) return;
    glInterleavedArrays(word_at(vert, 8), 0, bytes(vert) + 12);
}

void mesh_lock_vertices(const MeshChunk* root) { glLockArraysEXT(0, GLsizei(mesh_vertex_count(root))); }

void mesh_unlock_vertices(const MeshChunk*) { glUnlockArraysEXT(); }

int mesh_part_count(const MeshChunk* root) {
    int count = 0;
    for (const MeshChunk* c = chunk_find_next(root, nullptr, is_part); c; c = chunk_find_next(root, c, is_part))
        ++count;
    return count;
}

void mesh_draw_part(const MeshChunk* root, int index) {
    if (index < 0) return;
    const MeshChunk* part = chunk_find_next(root, nullptr, is_part);
    for (int i = 0; i < index && part; ++i) part = chunk_find_next(root, part, is_part);
    if (!part) return;
    glDrawArrays(word_at(part, 8), GLint(word_at(part, 12)), GLsizei(word_at(part, 16)));
}
