// The streaming snowfields (grey and glowing) and the chrome ring tunnel.
// One wrapping height map makes the landscape; moving a row index through it streams
// the ground. The terrain rows and the sprites go to GL as vertex arrays, in the order
// and with the values one call per vertex would send.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/assets.h"
#include "core/arena.h"
#include "core/curves.h"
#include "core/gentle.h"
#include "core/random.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

constexpr float height_scale = 0.24705882f;  // 63 / 255: a byte height in units
constexpr int rows_drawn = 64;               // row slots 0 .. 63 (k = -16 .. 47)
// The camera rides 24 units above height 0, so the map needs a valley along its middle
// column (x = 0). With this program's random sequence the seed 0x1337BEEF makes a high
// map (middle column 47 units on average: the camera would be under the ground); this
// neighbouring seed gives a low one (mean height 19 units, the middle 20 units or lower
// on 95 % of the rows).
constexpr uint32_t landscape_seed = 0x1337BEFB;
// The few hills left on the path (up to 104, 25.7 units) are pressed down softly: within
// two columns of the middle nothing reaches 84 (20.75 units, 3.25 below the eye); the
// valley's sides climb 8 a column, so beyond four columns out the map is as generated. 167
// of the 65 536 cells change; the camera keeps its steady height.
constexpr Valley camera_valley{128, 2, 60, 8, 24};

const uint8_t* height_map = nullptr;  // 65 536 bytes in the arena (landscape_seed, roughness 2048, valley)
GLuint pine_texture = 0;              // raw image 27, 128 x 128 RGBA with mipmaps
int tree_columns[256];                // column of the one tree on each map row
GLuint ring_list = 0;                 // one open chrome cylinder, radius 64, length 16

// Per-layer state; each scene plays once, so none of it is ever reset.
TerrainScroll glow_scroll{-4.0f, 0};
TerrainScroll rocket_scroll{4.0f, 0};
float rocket_roll = 0.0f;             // degrees
int rocket_first_frame = -1;          // time_ms of the first frame, -1 before it
// The grey snowfield's exhaust sprites from 160 screen units wide go through the sprite
// buffer: the near smoke, many rows each covering much of the picture as the rocket passes.
constexpr float rocket_exhaust_buffered_width = 160.0f;
float tunnel_z = 4.0f;                // units, in [0, 32) once scrolled
float tunnel_roll = 0.0f;             // degrees
int tunnel_first_frame = -1;

// Frame buffers for the vertex arrays (written and drawn within one layer call).
TerrainCorner terrain[rows_drawn * terrain_corners_per_row];
TerrainCorner fringe[terrain_corners_per_row];  // the ridge's soft edge
// Height of that edge: about six pixels at the ridge, 124 to 132 units away.
constexpr float ridge_fringe = 1.5f;  // units
BillboardCorner sprites[256 * 4 * 8];  // the wall of fire: 1 024 octagons (or squares)

int height_at(int column, int row) { return height_map[(row & 255) * 256 + (column & 255)]; }
float ground_y(int column, int row) { return float(height_at(column, row)) * height_scale; }

// The 3-D part of a frame starts from a clean depth buffer, depth writes on and the
// default depth test, without lighting or texturing, whatever earlier layers left.
void begin_3d_layer() {
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    clear_picture(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

// A clean 3-D layer in the rocket's 45-degree view out to far_plane units.
void use_perspective_view(float far_plane) {
    begin_3d_layer();
    use_rocket_perspective(far_plane);
}

// The camera 24 units above height 0, the ground shifted by z_offset.
void use_landscape_view(float far_plane, float z_offset) {
    use_perspective_view(far_plane);
    glTranslatef(0.0f, -24.0f, z_offset);
}

void use_linear_fog(float start, float end, float r, float g, float b) {
    const float colour[4] = {r, g, b, 1.0f};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glFogfv(GL_FOG_COLOR, colour);
}

// Appends the tree of map row r standing on slot k, lifted by lift, with alpha a (nothing
// when it has faded out near the eye). p: the projection matrix.
BillboardCorner* add_tree(BillboardCorner* out, const float* m, const float* p, int r, int k, float lift, float a) {
    const int c = tree_columns[r & 255];
    return out + 4 * pine_sprite_corners(m, p, float(c - 128), ground_y(c, r) + lift + 4.0f, float(-4 * k), a, out);
}

// The wall of fire's rows, back to front; each row stands in one plane facing the eye.
struct Flame { float rise, z, half, r, g, b, a; };
constexpr Flame flames[4] = {
    {25, -152, 16, 0.4f, 0.4f, 0.4f, 0.25f},
    {15, -144, 12, 0.8f, 0.4f, 0.4f, 0.5f},
    {7, -136, 10, 1.0f, 1.0f, 0.4f, 0.75f},
    {2, -128, 8, 1.0f, 1.0f, 0.8f, 1.0f},
};

// Window position of object point (x, y, z) under modelview m, projection p and viewport vp.
void window_point(const float* m, const float* p, const GLint* vp, float x, float y, float z, float& wx, float& wy) {
    const float ex = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float ey = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float ez = m[2] * x + m[6] * y + m[10] * z + m[14];
    const float ew = m[3] * x + m[7] * y + m[11] * z + m[15];
    const float cx = p[0] * ex + p[4] * ey + p[8] * ez + p[12] * ew;
    const float cy = p[1] * ex + p[5] * ey + p[9] * ez + p[13] * ew;
    const float cw = p[3] * ex + p[7] * ey + p[11] * ez + p[15] * ew;
    wx = float(vp[0]) + (cx / cw + 1.0f) * 0.5f * float(vp[2]);
    wy = float(vp[1]) + (cy / cw + 1.0f) * 0.5f * float(vp[3]);
}

// The wall of fire (its sprites as squares of four corners, in draw order: column by
// column, each column's four rows back to front; blended over, depth-tested, unwritten)
// through the sprite buffer. The ground hides a flame wherever it lies in front of the
// flame's plane. Where the ground lies among the rows' planes it cuts through the flames;
// those pixels lie on the strips between the planes, whose screen extent is known: boxes over them,
// one per band of columns, get one composite per row class, each depth-tested at its
// row's plane, so the ground's edge stays at full resolution. Everywhere else the ground
// is either in front of every row (no flame shows) or behind them all (every flame
// shows), and the whole wall's buffer is composited there, depth-tested at the farthest
// row's plane. The landscape view only translates, so a model z is eye z - z_offset.
// Only the opaque ground (ground_rows strips) can cut the flames: the far band lies
// behind them in the depth buffer. False (nothing drawn) where the caller must draw them
// directly.
bool draw_fire_buffered(const BillboardCorner* corners, const TerrainCorner* ground, int ground_rows, const float* m,
                        float z_offset) {
    constexpr int columns = 256, rows = 4, count = columns * rows;
    if (!sprite_buffer_wanted()) return false;
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    constexpr int max_bands = 64;
    const int band_width = std::max(32, (vp[2] + max_bands - 1) / max_bands);
    const int bands = (vp[2] + band_width - 1) / band_width;

    // Screen extent of each flame (its square's corners) and of the whole wall.
    struct Extent { float left, right, bottom, top; };
    static Extent extent[count];
    float wall_bottom = 1e30f, wall_top = -1e30f;
    for (int n = 0; n < count; ++n) {
        const BillboardCorner* o = corners + n * 4;
        Extent& e = extent[n];
        e = {1e30f, -1e30f, 1e30f, -1e30f};
        for (int c = 0; c < 4; ++c) {
            float wx, wy;
            window_point(m, p, vp, o[c].x, o[c].y, o[c].z, wx, wy);
            e.left = std::min(e.left, wx), e.right = std::max(e.right, wx);
            e.bottom = std::min(e.bottom, wy), e.top = std::max(e.top, wy);
        }
        wall_bottom = std::min(wall_bottom, e.bottom), wall_top = std::max(wall_top, e.top);
    }

    // Boxes over the ground that lies among the rows' planes, per band: each quad of the
    // strips there is cut to that depth range along its sides and the cut's corners are
    // projected. present[c]: some ground lies between row c - 1's plane and row c's. Ground
    // within on_plane of a plane counts as on it, where the depth test goes either way
    // as it does drawing directly: the ground's last strip ends on the nearest row's plane,
    // so in this landscape no ground lies among them and the wall needs no box.
    constexpr float on_plane = 0.01f;  // units
    auto plane_z = [&](int row) { return flames[row].z + z_offset; };  // eye z
    const float far_z = plane_z(0), near_z = plane_z(rows - 1);
    bool present[rows] = {};
    float box_low[max_bands], box_high[max_bands];
    std::fill_n(box_low, bands, 1e30f);
    std::fill_n(box_high, bands, -1e30f);
    for (int j = 0; j < ground_rows; ++j) {
        const float front = float(-4 * (j - 16)) + z_offset, back = front - 4.0f;
        if (back >= near_z - on_plane || front <= far_z + on_plane) continue;
        for (int c = 1; c < rows; ++c)
            if (back < plane_z(c) - on_plane && front > plane_z(c - 1) + on_plane) present[c] = true;
        const float t0 = std::max(0.0f, (front - near_z) * 0.25f), t1 = std::min(1.0f, (front - far_z) * 0.25f);
        const TerrainCorner* q = ground + j * terrain_corners_per_row;
        for (int c = 0; c < terrain_quads_per_row; ++c, q += 4) {
            float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
            for (float t : {t0, t1})
                for (int side = 0; side < 2; ++side) {
                    const TerrainCorner& f = q[side], &b = q[3 - side];  // front and back of a side
                    float wx, wy;
                    window_point(m, p, vp, f.x + (b.x - f.x) * t, f.y + (b.y - f.y) * t, f.z + (b.z - f.z) * t, wx,
                                 wy);
                    x0 = std::min(x0, wx), x1 = std::max(x1, wx), y0 = std::min(y0, wy), y1 = std::max(y1, wy);
                }
            const int b0 = std::max(0, int(std::floor((x0 - float(vp[0])) / float(band_width))));
            const int b1 = std::min(bands - 1, int(std::floor((x1 - float(vp[0])) / float(band_width))));
            for (int b = b0; b <= b1; ++b) box_low[b] = std::min(box_low[b], y0), box_high[b] = std::max(box_high[b], y1);
        }
    }

    // Each band's box (rows y0 .. y1, empty where no strip reaches the band) and the
    // wall's rectangles above and below it, which the sprite buffer covers.
    const int wall_y0 = std::max(vp[1], int(std::floor(wall_bottom)) - 1);
    const int wall_y1 = std::min(vp[1] + vp[3], int(std::ceil(wall_top)) + 1);
    PixelRect box[max_bands], outside[max_bands * 2];
    for (int b = 0; b < bands; ++b) {
        const int x0 = vp[0] + b * band_width, x1 = std::min(vp[0] + vp[2], x0 + band_width);
        int y0 = wall_y1, y1 = wall_y1;
        if (box_low[b] <= box_high[b]) {
            y0 = std::clamp(int(std::floor(box_low[b])) - 2, wall_y0, wall_y1);
            y1 = std::clamp(int(std::ceil(box_high[b])) + 2, wall_y0, wall_y1);
        }
        box[b] = {x0, y0, x1 - x0, y1 - y0};
        outside[b * 2] = {x0, wall_y0, x1 - x0, y0 - wall_y0};
        outside[b * 2 + 1] = {x0, y1, x1 - x0, wall_y1 - y1};
    }

    // In the boxes the ground lies among the planes: a pixel whose ground is behind
    // rows c .. 3 and in front of the others (its class c) shows those rows' flames over
    // it. Each class is a sprite buffer of rows >= c, composited over the frame as it was
    // before the fire (copied once) where the test at row c's plane passes, nearest
    // class first: each later, farther class puts the frame back and replaces the nearer
    // one's composite where its own plane passes too, so every pixel ends with its own
    // class. Row 0's buffer also covers the wall outside the boxes.
    PixelRect under{0, 0, 0, 0};
    int box_x0 = 1 << 30, box_y0 = 1 << 30, box_x1 = -(1 << 30), box_y1 = -(1 << 30);
    for (int b = 0; b < bands; ++b) {
        const PixelRect& r = box[b];
        if (r.height <= 0) continue;
        box_x0 = std::min(box_x0, r.x), box_x1 = std::max(box_x1, r.x + r.width);
        box_y0 = std::min(box_y0, r.y), box_y1 = std::max(box_y1, r.y + r.height);
    }
    if (box_x0 < box_x1) under = {box_x0, box_y0, box_x1 - box_x0, box_y1 - box_y0};
    auto plane_ndc = [&](int row) {
        const float eye_z = plane_z(row);
        return (p[10] * eye_z + p[14]) / (p[11] * eye_z + p[15]);
    };
    // A class's buffer: its rows' flames that reach into a box, where the composite's
    // stretch reads (a margin of two buffer texels), in their drawing order.
    const float margin = 2.0f / fire_sprite_scale + 1.0f;
    auto reaches_a_box = [&](const Extent& e) {
        for (int b = 0; b < bands; ++b) {
            const PixelRect& r = box[b];
            if (r.height > 0 && e.right >= float(r.x) - margin && e.left <= float(r.x + r.width) + margin &&
                e.top >= float(r.y) - margin && e.bottom <= float(r.y + r.height) + margin)
                return true;
        }
        return false;
    };
    static BillboardCorner picked[count * 4];
    if (under.width > 0) {
        copy_frame_under(under);
        for (int c = rows - 1; c >= 1; --c) {
            if (!present[c]) continue;
            int n_picked = 0;
            for (int n = 0; n < count; ++n)
                if (n % rows >= c && reaches_a_box(extent[n])) std::copy_n(corners + n * 4, 4, picked + 4 * n_picked++);
            if (n_picked == 0) continue;
            if (!begin_sprite_buffer_under(fire_sprite_scale, under)) return false;  // the first: nothing drawn yet
            glDisable(GL_DEPTH_TEST);
            sprite_blend(false);
            draw_billboard_batch(picked, n_picked);
            glEnable(GL_DEPTH_TEST);
            end_sprite_buffer_over_copy(nullptr, 0, box, bands, plane_ndc(c));
        }
    }
    if (!begin_sprite_buffer(fire_sprite_scale)) return false;  // fails only where the first one did
    glDisable(GL_DEPTH_TEST);
    sprite_blend(false);
    draw_billboard_batch(corners, count);
    glEnable(GL_DEPTH_TEST);
    end_sprite_buffer_over_copy(outside, bands * 2, under.width > 0 ? box : nullptr, bands, plane_ndc(0));
    return true;
}

// The rocket 25 units ahead at screen point p, rolled; still: drawn with draw_rocket_still
// (the warm-up), else with draw_rocket.
void place_rocket_on_screen(const CurvePoint& p, float roll, bool still) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef((p.x - 320.0f) * 0.1f, (240.0f - p.y) * 0.1f, -25.0f);
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    if (still) draw_rocket_still(reflection_texture()); else draw_rocket(0, 0, 0);
}

// The grey snowfield from map row R scrolled by z: the ground and its pines under the
// sky's fog. Leaves culling and depth writes on, blending and fog off.
void draw_grey_snowfield(int R, float z) {
    use_landscape_view(256.0f, z);
    use_linear_fog(100.0f, 160.0f, 141.0f / 255.0f, 170.0f / 255.0f, 0.8f);
    for (int j = 0; j < rows_drawn; ++j) terrain_strip_corners(height_map, R, j, 0.0f, 255, terrain + j * terrain_corners_per_row);
    draw_terrain_corners(terrain, rows_drawn);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, pine_texture);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    float m[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    BillboardCorner* out = sprites;
    for (int r = R + 63; r >= R; --r) out = add_tree(out, m, p, r, r - R - 16, 0.0f, 1.0f);
    draw_billboard_batch(sprites, int(out - sprites) / 4);

    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
}

// The tunnel's 16 rings shifted by (dx, dy) and scrolled to z, under black fog.
void draw_tunnel_rings(float dx, float dy, float z) {
    use_perspective_view(256.0f);
    use_linear_fog(128.0f, 256.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 16; ++i) {
        glLoadIdentity();
        glTranslatef(dx, dy, z - 32.0f * float(i));
        glCallList(ring_list);
    }
}

// The glowing snowfield from map row R scrolled by z: the ground, the far band and its
// pines, the wall of fire, the ridge's soft edge and the ground's pines, under the warm
// fog. Changes GL state freely (the caller pushes and pops the attributes).
void draw_glow_snowfield(int R, float z) {
    use_landscape_view(512.0f, z);
    use_linear_fog(0.0f, 160.0f, 0.25f, 0.1f, 0.0f);

    // Ground (slots 0 .. 47), then the far band (48 .. 63) rising and fading. Each strip's
    // back edge takes the lift and alpha of the strip behind it, so the ground runs into
    // the band and the band is one continuous slope, not a staircase of strips.
    for (int j = 0; j < 47; ++j) terrain_strip_corners(height_map, R, j, 0.0f, 255, terrain + j * terrain_corners_per_row);
    terrain_strip_corners(height_map, R, 47, far_band_edge(31, z), far_band_edge(32, z),
                          terrain + 47 * terrain_corners_per_row);
    draw_terrain_corners(terrain, 48);
    float m[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glGetFloatv(GL_PROJECTION_MATRIX, p);

    // The band and its pines keep their own depth order but lie, in the depth buffer,
    // behind the wall of fire's farthest row: the fire burns in front of the whole band
    // and only the opaque ground cuts it. Band strips among the rows' planes would cut
    // the flames with hard, jagged edges.
    const float behind_fire = flames[0].z + z - 1.0f;  // eye z
    glDepthRange(0.5 + 0.5 * (p[10] * behind_fire + p[14]) / (p[11] * behind_fire + p[15]), 1.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    for (int j = 48; j < 64; ++j)
        terrain_strip_corners(height_map, R, j, far_band_edge(j - 16, z), far_band_edge(j - 15, z),
                              terrain + j * terrain_corners_per_row);
    draw_terrain_corners(terrain + 48 * terrain_corners_per_row, 16);

    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);

    // The far band's pines stand among and behind the wall of fire: drawn before it (far
    // to near, blended over the band, depth-tested against the ground), so the fire covers them.
    glBindTexture(GL_TEXTURE_2D, pine_texture);
    BillboardCorner* out = sprites;
    for (int r = R + 63; r >= R + 48; --r) {
        const float lift = far_band_lift(r - R - 16, z);
        out = add_tree(out, m, p, r, r - R - 16, lift, far_band_tree_alpha(lift));
    }
    draw_billboard_batch(sprites, int(out - sprites) / 4);
    glDepthRange(0.0, 1.0);

    // The wall of fire along the profile of row R + 47: smoke, red, yellow, white-hot.
    glDisable(GL_FOG);
    // Every flame is 68 to 122 pixels wide (half-sizes 8 to 16 units, 128 to 152 units
    // away): the small glow texture is magnified on all of them.
    glBindTexture(GL_TEXTURE_2D, glow_texture_small());
    const int ridge = (R + 47) & 255;
    // Through the sprite buffer as squares (two triangles where an octagon takes six: the
    // texture is clear outside the disc, so the picture is the same), else as octagons.
    const bool buffered = sprite_buffer_wanted();
    out = sprites;
    for (int i = 0; i < 256; ++i) {
        const float yb = ground_y(i, ridge);
        for (const Flame& f : flames) {
            if (buffered)
                billboard_corners(m, float(i - 128), yb + f.rise, f.z, f.half, f.r, f.g, f.b, f.a, out);
            else
                glow_corners(m, float(i - 128), yb + f.rise, f.z, f.half, f.r, f.g, f.b, f.a, out);
            out += buffered ? 4 : 8;
        }
    }
    if (!buffered || !draw_fire_buffered(sprites, terrain, 48, m, z)) {
        if (buffered)  // the buffer could not be made: the same flames as octagons, directly
            for (int n = 0; n < 256 * 4; ++n) {
                const int i = n / 4;
                const Flame& f = flames[n % 4];
                glow_corners(m, float(i - 128), ground_y(i, ridge) + f.rise, f.z, f.half, f.r, f.g, f.b, f.a,
                             sprites + n * 8);
            }
        draw_glow_batch(sprites, 256 * 4);
    }

    // The ridge's soft edge over the fire's foot, fogged like the ground.
    glEnable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    ridge_fringe_corners(terrain + 47 * terrain_corners_per_row, ridge_fringe, fringe);
    draw_terrain_corners(fringe, 1);
    glDepthFunc(GL_LESS);
    glEnable(GL_TEXTURE_2D);

    // The ground's pines, all in front of the fire, one per row from far to near.
    glBindTexture(GL_TEXTURE_2D, pine_texture);
    out = sprites;
    for (int r = R + 47; r >= R; --r) out = add_tree(out, m, p, r, r - R - 16, 0.0f, 1.0f);
    draw_billboard_batch(sprites, int(out - sprites) / 4);
}

// First frame of a layer that places the rocket itself.
void start_placed_rocket(int& first_frame, int time_ms) {
    if (first_frame >= 0) return;
    set_scene_clock(0);
    set_rocket_reflection(reflection_texture());
    first_frame = time_ms;
}

}  // namespace

int init_snowfield() {
    auto* map = static_cast<HeightMap*>(arena_alloc(int(sizeof(HeightMap))));
    if (!map) return 0;
    make_height_map(*map, landscape_seed, 2048);
    shape_valley(*map, camera_valley);
    height_map = map->cell;

    glGenTextures(1, &pine_texture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, pine_texture);
    // A billboard puts texture row 0 at the bottom of the sprite, and the picture is
    // stored top row first: its rows go to GL bottom up so the pines stand upright.
    static uint8_t pine[128 * 128 * 4];
    for (int row = 0; row < 128; ++row)
        std::memcpy(pine + row * 512, raw_image(27) + (127 - row) * 512, 512);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, pine);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    set_texture_sampling(GL_CLAMP, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    glDisable(GL_TEXTURE_2D);

    // The sequence continues after the height map's draws.
    for (int& column : tree_columns) column = random_next() & 255;

    ring_list = build_chrome_cylinder_list(64.0, 16.0, 32, GLU_INSIDE);
    return 1;
}

const uint8_t* landscape_height_map() { return height_map; }

int draw_snowfield_glow(int, int, int, int time_ms, int frame_ms) {
    scroll_away_from_viewer(glow_scroll, frame_ms);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw_glow_snowfield(glow_scroll.row, glow_scroll.z);
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_snowfield_afterimage_ms);
    glPopAttrib();
    return 0;
}

int draw_snowfield_rocket(int, int, int, int time_ms, int frame_ms) {
    start_placed_rocket(rocket_first_frame, time_ms);
    advance_roll(rocket_roll, frame_ms);
    scroll_toward_viewer(rocket_scroll, frame_ms);
    const int R = rocket_scroll.row;
    const CurvePoint p = *motion_curve_value(0);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw_grey_snowfield(R, rocket_scroll.z);
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_snowfield_afterimage_ms);
    set_rocket_exhaust_buffered(rocket_exhaust_buffered_width);
    place_rocket_on_screen(p, rocket_roll, false);
    set_rocket_exhaust_buffered(0.0f);
    glPopAttrib();
    return 0;
}

int draw_ring_tunnel(int, int, int, int time_ms, int frame_ms) {
    start_placed_rocket(tunnel_first_frame, time_ms);
    advance_roll(tunnel_roll, frame_ms);
    scroll_ring_tunnel(tunnel_z, frame_ms);
    const CurvePoint p = *motion_curve_value(16);
    const float dx = (p.x - 320.0f) * 0.1f, dy = (240.0f - p.y) * 0.1f;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw_tunnel_rings(dx, dy, tunnel_z);
    // Gentle show: the rings pass every point 12 times a second, each a white-to-black
    // flash; the afterimage smooths them into a glow and leaves the rocket sharp.
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_tunnel_afterimage_ms);
    place_rocket_on_screen(p, tunnel_roll, false);
    glPopAttrib();
    return 0;
}

void warm_snowfield_states() {
    if (!height_map) return;   // the snowfield's loader step has not run
    const CurvePoint middle{320.0f, 240.0f};
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw_tunnel_rings(0.0f, 0.0f, 4.0f);
    place_rocket_on_screen(middle, 0.0f, true);
    glPopAttrib();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw_grey_snowfield(0, 0.0f);
    set_rocket_exhaust_buffered(rocket_exhaust_buffered_width);
    place_rocket_on_screen(middle, 0.0f, true);
    set_rocket_exhaust_buffered(0.0f);
    glPopAttrib();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw_glow_snowfield(0, 0.0f);
    glPopAttrib();
}
