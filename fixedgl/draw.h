// Drawing: vertex records, the primitive conversion and the one stream buffer.
#pragma once
#include <cstdint>
#include <vector>

#include "fixedgl/state.h"

// One vertex as the layer streams it to ES (all floats, 60 bytes).
struct FglVertex {
    Vec4 position;                  // object space, w included
    Vec4 color;                     // 0..1
    std::array<float, 3> normal;    // object space
    Vec4 tex0;                      // s, t, r, q of unit 0
};

// The indices that draw count vertices of a GL 1.x mode with a mode ES 3.0 has:
// GL_QUADS, GL_QUAD_STRIP and GL_POLYGON become triangles, each ending on the
// vertex GL takes a flat colour from (the quad's last, the polygon's first);
// other modes index the vertices as they stand. Incomplete primitives are dropped.
[[nodiscard]] std::vector<uint32_t> fgl_triangulate(GLenum mode, int count, GLenum* es_mode);
// Draws vertices in mode with the state in force.
void fgl_draw_vertices(GLenum mode, const std::vector<FglVertex>& vertices);
