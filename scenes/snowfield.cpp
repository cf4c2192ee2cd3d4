// The streaming snowfields (scenes 19 and 21) and the chrome ring tunnel (scene 8).
// One wrapping height map makes the landscape; moving a row index through it streams
// the ground. The terrain rows and the sprites go to GL as vertex arrays, in the order
// and with the values one call per vertex would send.
#include <GL/gl.h>
#include <GL/glu.h>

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

const uint8_t* height_map = nullptr;  // 65 536 bytes in the arena (0x1337BEEF, roughness 2048)
GLuint pine_texture = 0;              // raw image 27, 128 x 128 RGBA with mipmaps
int tree_columns[256];                // column of the one tree on each map row
GLuint ring_list = 0;                 // one open chrome cylinder, radius 64, length 16

// Per-layer state; each scene plays once, so none of it is ever reset.
TerrainScroll glow_scroll{-4.0f, 0};
TerrainScroll rocket_scroll{4.0f, 0};
float rocket_roll = 0.0f;             // degrees
int rocket_first_frame = -1;          // time_ms of the first frame, -1 before it
float tunnel_z = 4.0f;                // units, in [0, 32) once scrolled
float tunnel_roll = 0.0f;             // degrees
int tunnel_first_frame = -1;

// Frame buffers for the vertex arrays (written and drawn within one layer call).
TerrainCorner terrain[rows_drawn * terrain_corners_per_row];
BillboardCorner sprites[256 * 4 * 8];  // the wall of fire: 1 024 octagons

int height_at(int column, int row) { return height_map[(row & 255) * 256 + (column & 255)]; }
float ground_y(int column, int row) { return float(height_at(column, row)) * height_scale; }

// The 3-D part of a frame starts from a clean depth buffer, depth writes on and the
// default depth test, without lighting or texturing, whatever earlier layers left.
void begin_3d_layer() {
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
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

// Appends the tree of map row r standing on slot k, lifted by lift, with alpha a.
BillboardCorner* add_tree(BillboardCorner* out, const float* m, int r, int k, float lift, float a) {
    const int c = tree_columns[r & 255];
    billboard_corners(m, float(c - 128), ground_y(c, r) + lift + 4.0f, float(-4 * k), 4.0f, 1, 1, 1, a, out);
    return out + 4;
}

void place_rocket_on_screen(const CurvePoint& p, float roll) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef((p.x - 320.0f) * 0.1f, (240.0f - p.y) * 0.1f, -25.0f);
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    draw_rocket(0, 0, 0);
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

int draw_snowfield_glow(int, int, int, int time_ms, int frame_ms) {
    scroll_away_from_viewer(glow_scroll, frame_ms);
    const int R = glow_scroll.row;
    const float z = glow_scroll.z;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    use_landscape_view(512.0f, z);
    use_linear_fog(0.0f, 160.0f, 0.25f, 0.1f, 0.0f);

    // Ground (slots 0 .. 47), then the far band (48 .. 63) rising and fading. Each strip's
    // back edge takes the lift and alpha of the strip behind it, so the ground runs into
    // the band and the band is one continuous slope, not a staircase of strips.
    for (int j = 0; j < 47; ++j) terrain_strip_corners(height_map, R, j, 0.0f, 255, terrain + j * terrain_corners_per_row);
    terrain_strip_corners(height_map, R, 47, far_band_edge(31, z), far_band_edge(32, z),
                          terrain + 47 * terrain_corners_per_row);
    draw_terrain_corners(terrain, 48);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    for (int j = 48; j < 64; ++j)
        terrain_strip_corners(height_map, R, j, far_band_edge(j - 16, z), far_band_edge(j - 15, z),
                              terrain + j * terrain_corners_per_row);
    draw_terrain_corners(terrain + 48 * terrain_corners_per_row, 16);

    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);

    // The far band's pines stand among and behind the wall of fire: drawn before it (far
    // to near, blended over the band, depth-tested against the ground), so the fire covers them.
    glBindTexture(GL_TEXTURE_2D, pine_texture);
    BillboardCorner* out = sprites;
    for (int r = R + 63; r >= R + 48; --r) {
        const float lift = far_band_lift(r - R - 16, z);
        out = add_tree(out, m, r, r - R - 16, lift, far_band_tree_alpha(lift));
    }
    draw_billboard_batch(sprites, int(out - sprites) / 4);

    // The wall of fire along the profile of row R + 47: smoke, red, yellow, white-hot.
    // The wall of fire is drawn directly: through the sprite buffer (even at two thirds of
    // the resolution) the far band's cut through the flames' feet blurs visibly.
    glDisable(GL_FOG);
    // Every flame is 68 to 122 pixels wide (half-sizes 8 to 16 units, 128 to 152 units
    // away): the small glow texture is magnified on all of them.
    glBindTexture(GL_TEXTURE_2D, glow_texture_small());
    struct Flame { float rise, z, half, r, g, b, a; };
    constexpr Flame flames[4] = {
        {25, -152, 16, 0.4f, 0.4f, 0.4f, 0.25f},
        {15, -144, 12, 0.8f, 0.4f, 0.4f, 0.5f},
        {7, -136, 10, 1.0f, 1.0f, 0.4f, 0.75f},
        {2, -128, 8, 1.0f, 1.0f, 0.8f, 1.0f},
    };
    const int ridge = (R + 47) & 255;
    out = sprites;
    for (int i = 0; i < 256; ++i) {
        const float yb = ground_y(i, ridge);
        for (const Flame& f : flames) {
            glow_corners(m, float(i - 128), yb + f.rise, f.z, f.half, f.r, f.g, f.b, f.a, out);
            out += 8;
        }
    }
    draw_glow_batch(sprites, 256 * 4);

    // The ground's pines, all in front of the fire, one per row from far to near.
    glEnable(GL_FOG);
    glBindTexture(GL_TEXTURE_2D, pine_texture);
    out = sprites;
    for (int r = R + 47; r >= R; --r) out = add_tree(out, m, r, r - R - 16, 0.0f, 1.0f);
    draw_billboard_batch(sprites, int(out - sprites) / 4);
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
    use_landscape_view(256.0f, rocket_scroll.z);
    use_linear_fog(100.0f, 160.0f, 141.0f / 255.0f, 170.0f / 255.0f, 0.8f);
    for (int j = 0; j < rows_drawn; ++j) terrain_strip_corners(height_map, R, j, 0.0f, 255, terrain + j * terrain_corners_per_row);
    draw_terrain_corners(terrain, rows_drawn);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, pine_texture);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    BillboardCorner* out = sprites;
    for (int r = R + 63; r >= R; --r) out = add_tree(out, m, r, r - R - 16, 0.0f, 1.0f);
    draw_billboard_batch(sprites, int(out - sprites) / 4);

    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_snowfield_afterimage_ms);
    place_rocket_on_screen(p, rocket_roll);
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
    use_perspective_view(256.0f);
    use_linear_fog(128.0f, 256.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 16; ++i) {
        glLoadIdentity();
        glTranslatef(dx, dy, tunnel_z - 32.0f * float(i));
        glCallList(ring_list);
    }
    // Gentle show: the rings pass every point 12 times a second, each a white-to-black
    // flash; the afterimage smooths them into a glow and leaves the rocket sharp.
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_tunnel_afterimage_ms);
    place_rocket_on_screen(p, tunnel_roll);
    glPopAttrib();
    return 0;
}
