// Hand-made chunk trees for the mesh tests: words appended to a vector, sizes patched.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"

struct ChunkBuilder {
    std::vector<uint32_t> words;
};

// Starts a chunk; returns the index of its size word.
inline size_t begin_chunk(ChunkBuilder& b, uint32_t tag) {
    b.words.push_back(tag);
    b.words.push_back(0);
    return b.words.size() - 1;
}

inline void end_chunk(ChunkBuilder& b, size_t size_word) {
    b.words[size_word] = uint32_t((b.words.size() - (size_word - 1)) * 4);
}

// A "vert" chunk of vertices (s, t, nx, ny, nz, x, y, z), given as positions only.
inline void add_vertices(ChunkBuilder& b, uint32_t format, const std::vector<float>& xyz) {
    const size_t size = begin_chunk(b, chunk_tag_vertices);
    b.words.push_back(format);
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        const float v[8] = {0, 0, 0, 0, 1, xyz[i], xyz[i + 1], xyz[i + 2]};
        for (float f : v) {
            uint32_t w;
            std::memcpy(&w, &f, 4);
            b.words.push_back(w);
        }
    }
    end_chunk(b, size);
}

inline void add_part(ChunkBuilder& b, uint32_t mode, uint32_t first, uint32_t count) {
    const size_t size = begin_chunk(b, chunk_tag_part);
    b.words.insert(b.words.end(), {mode, first, count});
    end_chunk(b, size);
}

inline const MeshChunk* root_of(const ChunkBuilder& b) { return reinterpret_cast<const MeshChunk*>(b.words.data()); }
