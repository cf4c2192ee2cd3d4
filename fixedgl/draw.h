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

// Which diagonal a quad (v0 v1 v2 v3 in polygon order) is cut along. Mesa's
// pipeline cuts quads from a glBegin/glEnd wholly inside the view volume along
// v0-v2, and quads from client arrays, from a glBegin/glEnd reaching outside the
// view or replayed from a display list along v1-v3; the interpolated colours
// (and sphere-mapped texture coordinates) show the diagonal, so the layer cuts as it does.
enum class FglQuadSplit { first_vertex /* v0 v1 v2, v0 v2 v3 */, last_vertex /* v0 v1 v3, v1 v2 v3 */ };

// The indices that draw count vertices of a GL 1.x mode with a mode ES 3.0 has:
// GL_QUADS and GL_QUAD_STRIP become two triangles per quad, cut as split says;
// GL_POLYGON becomes a fan about vertex 0, each triangle turned to end on it (GL
// takes a polygon's flat colour from its first vertex). Other modes index the
// vertices as they stand. Incomplete primitives are dropped. With flat set (flat
// shading) every triangle ends on its GL primitive's provoking vertex, which is
// where ES 3 takes a flat value from: a quad's last vertex (so quads are cut
// along v1-v3 whatever split says), a quad strip's quad's last (2k+3), a
// polygon's first; ES's own modes already agree with GL.
[[nodiscard]] std::vector<uint32_t> fgl_triangulate(GLenum mode, int count, FglQuadSplit split, bool flat,
                                                    GLenum* es_mode);
// Draws vertices in mode with the state in force.
void fgl_draw_vertices(GLenum mode, const std::vector<FglVertex>& vertices, FglQuadSplit split);
