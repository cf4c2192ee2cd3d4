// The streaming landscape's geometry and scrolling, shared by the two snowfield
// layers: strips of quads over a wrapping height map, sent as vertex arrays, and the
// pines that stand on it.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gfx/gfx.h"
#include "scenes/scenes.h"

namespace {

constexpr float height_scale = 0.24705882f;  // 63 / 255: a byte height in units

// Heights of 127 and above are all full white; height 0 is the darkest, at 128 / 255, about 0.5.
float grey(int h) { return float(std::min(h + 128, 255)) / 255.0f; }

TerrainCorner corner(const uint8_t* map_row, int column, float x, float z, float lift, float alpha) {
    const int h = map_row[column];
    const float g = grey(h);
    return {g, g, g, alpha, x, float(h) * height_scale + lift, z};
}

}  // namespace

void terrain_strip_corners(const uint8_t* map, int row_index, int slot, float lift, uint8_t alpha,
                           TerrainCorner* out) {
    terrain_strip_corners(map, row_index, slot, {lift, alpha}, {lift, alpha}, out);
}

// Writes four corners a quad in the order front left, front right, back right, back left, which
// ridge_fringe_corners relies on. Slot 16 has its front edge at z = 0 and slot 0 at z = 64, each
// strip reaching 4 units further away.
void terrain_strip_corners(const uint8_t* map, int row_index, int slot, TerrainEdge front_edge,
                           TerrainEdge back_edge, TerrainCorner* out) {
    const int k = slot - 16;
    const float z_front = float(-4 * k), z_back = float(-4 * k - 4);
    const int r = row_index + slot;
    const float a_front = float(front_edge.alpha) / 255.0f, a_back = float(back_edge.alpha) / 255.0f;
    const float lift_front = front_edge.lift, lift_back = back_edge.lift;
    // The masks wrap the row over the map's 256 rows, so row 255 joins row 0 at its back edge.
    const uint8_t* front = map + (r & 255) * 256;
    const uint8_t* back = map + ((r + 1) & 255) * 256;
    for (int c = 0; c < terrain_quads_per_row; ++c) {
        const float x0 = float(c - 128), x1 = float(c - 127);
        *out++ = corner(front, c, x0, z_front, lift_front, a_front);
        *out++ = corner(front, c + 1, x1, z_front, lift_front, a_front);
        *out++ = corner(back, c + 1, x1, z_back, lift_back, a_back);
        *out++ = corner(back, c, x0, z_back, lift_back, a_back);
    }
}

TerrainEdge far_band_edge(int k, float z_offset) {
    if (k < 32) return {0.0f, 255};   // the ground before the band
    const float lift = far_band_lift(k, z_offset);
    return {lift, uint8_t(far_band_fade(lift) * 255.0f)};
}

// The trees thin out faster than the ground: at a lift of 18 the band's fade is 0.5 and the second
// factor 0.7, giving 0.35. The clamp catches lifts just past 36, where the fade turns negative.
float far_band_tree_alpha(float lift) {
    return std::max(0.0f, far_band_fade(lift) * (1.0f - lift * 0.016666668f));
}

void draw_terrain_corners(const TerrainCorner* corners, int rows) {
    if (rows <= 0) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // An array left enabled by earlier drawing would be read through its old pointer by
    // glDrawArrays. The pop brings these switches back, but not the current colour, which GL
    // leaves undefined after drawing from a colour array.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColorPointer(4, GL_FLOAT, sizeof(TerrainCorner), &corners[0].r);
    glVertexPointer(3, GL_FLOAT, sizeof(TerrainCorner), &corners[0].x);
    glDrawArrays(GL_QUADS, 0, rows * terrain_corners_per_row);
    glPopClientAttrib();
}

// Stands a quad on the back edge of each of the strip's quads, opaque at the ridge whatever the
// strip's alpha, and clear at the given height above it.
void ridge_fringe_corners(const TerrainCorner* strip, float height, TerrainCorner* out) {
    for (int c = 0; c < terrain_quads_per_row; ++c, strip += 4) {
        const TerrainCorner& left = strip[3], &right = strip[2];  // the quad's back edge
        *out++ = {left.r, left.g, left.b, 1.0f, left.x, left.y, left.z};
        *out++ = {right.r, right.g, right.b, 1.0f, right.x, right.y, right.z};
        *out++ = {right.r, right.g, right.b, 0.0f, right.x, right.y + height, right.z};
        *out++ = {left.r, left.g, left.b, 0.0f, left.x, left.y + height, left.z};
    }
}

// A z_offset of 4 lowers the lift by 2, as much as one k less does, so heights stay continuous
// when a scroll wraps by one 4-unit row.
float far_band_lift(int k, float z_offset) { return float(k - 32) * 2.0f - z_offset * 0.5f; }

// Falls from 1 at lift 0 to 0 at lift 36 and is not clamped.
float far_band_fade(float lift) { return 1.0f - lift * 0.027777778f; }

void scroll_toward_viewer(TerrainScroll& scroll, int frame_ms) {
    scroll.z = float(scroll.z + 512.0 * (frame_ms * 0.001));
    // Keeps z in [0, 4) by trading whole rows for row steps: 20 ms from z = 0 moves 10.24 units,
    // so two rows and z = 2.24.
    while (scroll.z >= 4.0f) {
        scroll.z -= 4.0f;
        scroll.row = (scroll.row + 1) & 255;
    }
}

void scroll_away_from_viewer(TerrainScroll& scroll, int frame_ms) {
    scroll.z = float(scroll.z - frame_ms * 0.001 * 256.0);
    // The mirror case keeps z in (-4, 0]; the mask turns row -1 into 255.
    while (scroll.z <= -4.0f) {
        scroll.z += 4.0f;
        scroll.row = (scroll.row - 1) & 255;
    }
}

void scroll_ring_tunnel(float& z, int frame_ms) {
    z = float(z + 384.0 * (frame_ms * 0.001));
    while (z >= 32.0f) z -= 32.0f;
}

void advance_roll(float& roll, int frame_ms) {
    roll = float(roll + 90.0 * (frame_ms * 0.001));
    // One subtraction is enough for frames of up to four seconds.
    if (roll > 360.0f) roll -= 360.0f;
}

float pine_view_fade(const float* m, const float* p, float x, float y, float z) {
    const float ez = m[2] * x + m[6] * y + m[10] * z + m[14];
    if (!(ez < 0.0f)) return 0.0f;  // at or behind the eye
    // The square root of the share of the view the sprite's square covers: its half-size
    // over the view's half-width times its half-size over the view's half-height.
    const float half = pine_half_size * std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
    const float side = half * std::sqrt(std::fabs(p[0] * p[5])) / -ez;
    constexpr float whole = 0.25f, gone = 0.5f;  // shares of 1/16 and 1/4
    // A side of 0.25 gives 1, 0.375 gives 0.5 and 0.5 gives 0, eased at both ends.
    const float u = (gone - side) / (gone - whole);
    if (u <= 0.0f) return 0.0f;
    if (u >= 1.0f) return 1.0f;
    return u * u * (3.0f - 2.0f * u);
}

// Returns the number of sprites written; on 0, out is untouched.
int pine_sprite_corners(const float* m, const float* p, float x, float y, float z, float a, BillboardCorner* out) {
    const float fade = pine_view_fade(m, p, x, y, z);
    if (!(fade > 0.0f)) return 0;
    billboard_corners(m, x, y, z, pine_half_size, 1, 1, 1, a * fade, out);
    return 1;
}
