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
// GL_QUADS and GL_QUAD_STRIP become two triangles per quad split along the
// diagonal from the quad's first vertex (v0 v1 v2, v0 v2 v3 in polygon order:
// Mesa's pipeline splits so, and the interpolated colours show the diagonal);
// GL_POLYGON becomes a fan about vertex 0, each triangle turned to end on it (GL
// takes a polygon's flat colour from its first vertex). Other modes index the
// vertices as they stand. Incomplete primitives are dropped.
[[nodiscard]] std::vector<uint32_t> fgl_triangulate(GLenum mode, int count, GLenum* es_mode);
// Draws vertices in mode with the state in force.
void fgl_draw_vertices(GLenum mode, const std::vector<FglVertex>& vertices);
