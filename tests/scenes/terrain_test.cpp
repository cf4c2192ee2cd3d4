// The landscape's strips, far band and scrolling, and the vertex-array terrain
// against one call per vertex.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"

namespace {

TEST(TerrainStrip, CornersFollowTheMapWithRowWrap) {
    std::vector<uint8_t> map(65536, 0);
    map[255 * 256 + 0] = 10;    // row 255: the front edge of slot 5 from row index 250
    map[255 * 256 + 1] = 200;
    map[0 * 256 + 0] = 127;     // row 0 (256 wrapped): its back edge
    map[0 * 256 + 1] = 255;
    map[255 * 256 + 254] = 60;
    map[255 * 256 + 255] = 128;
    map[0 * 256 + 255] = 1;
    std::vector<TerrainCorner> out(terrain_corners_per_row);
    terrain_strip_corners(map.data(), 250, 5, 1.5f, 200, out.data());
    // k = -11: front edge at z = 44, back edge at z = 40.
    struct Want { int index; uint8_t grey; float x, y, z; };
    const Want wants[] = {
        {0, 138, -128, 10 * 0.24705882f + 1.5f, 44},   {1, 255, -127, 200 * 0.24705882f + 1.5f, 44},
        {2, 255, -127, 255 * 0.24705882f + 1.5f, 40},  {3, 255, -128, 127 * 0.24705882f + 1.5f, 40},
        {4, 255, -127, 200 * 0.24705882f + 1.5f, 44},  {5, 128, -126, 1.5f, 44},
        {1016, 188, 126, 60 * 0.24705882f + 1.5f, 44}, {1017, 255, 127, 128 * 0.24705882f + 1.5f, 44},
        {1018, 129, 127, 1 * 0.24705882f + 1.5f, 40},  {1019, 128, 126, 1.5f, 40},
    };
    for (const Want& w : wants) {
        const TerrainCorner& c = out[w.index];
        EXPECT_EQ(c.r, float(w.grey) / 255.0f) << w.index;
        EXPECT_EQ(c.g, c.r) << w.index;
        EXPECT_EQ(c.b, c.r) << w.index;
        EXPECT_EQ(c.a, 200.0f / 255.0f) << w.index;
        EXPECT_EQ(c.x, w.x) << w.index;
        EXPECT_FLOAT_EQ(c.y, w.y) << w.index;
        EXPECT_EQ(c.z, w.z) << w.index;
    }
}

TEST(TerrainStrip, FarBandRisesAndFades) {
    EXPECT_FLOAT_EQ(far_band_lift(32, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(far_band_lift(47, 0.0f), 30.0f);
    EXPECT_FLOAT_EQ(far_band_lift(40, -3.0f), 17.5f);
    EXPECT_EQ(uint8_t(far_band_fade(far_band_lift(32, 0.0f)) * 255.0f), 255);
    EXPECT_EQ(uint8_t(far_band_fade(far_band_lift(47, -2.0f)) * 255.0f), 35);  // (1 - 31 / 36) * 255
}

// The glowing snowfield's band is one slope: every strip from the last ground row on
// ends (back edge) at the lift and alpha the next strip starts with (front edge).
TEST(TerrainStrip, FarBandStripsMeetWithoutASteps) {
    std::vector<uint8_t> map(65536, 0);
    for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(i * 7);
    for (const float z : {0.0f, -1.75f, -3.5f}) {
        std::vector<TerrainCorner> strips(17 * terrain_corners_per_row);
        for (int j = 47; j < 64; ++j)
            terrain_strip_corners(map.data(), 9, j, far_band_edge(j - 16, z), far_band_edge(j - 15, z),
                                  &strips[(j - 47) * terrain_corners_per_row]);
        for (int j = 47; j < 63; ++j) {
            const TerrainCorner* here = &strips[(j - 47) * terrain_corners_per_row];
            const TerrainCorner* next = here + terrain_corners_per_row;
            for (int c = 0; c < terrain_quads_per_row; ++c) {
                // Back right of quad c and front right of the next strip's quad c: the same point.
                const TerrainCorner &back = here[4 * c + 2], &front = next[4 * c + 1];
                EXPECT_EQ(back.z, front.z) << j;
                EXPECT_FLOAT_EQ(back.y, front.y) << "slot " << j << " column " << c << " z " << z;
                EXPECT_EQ(back.a, front.a) << "slot " << j << " z " << z;
            }
        }
        // The ground's last strip starts as the ground does (no lift, opaque); the band's
        // edges follow its formulas.
        std::vector<TerrainCorner> ground(terrain_corners_per_row);
        terrain_strip_corners(map.data(), 9, 47, 0.0f, 255, ground.data());
        for (int i : {0, 1, 1016, 1017}) {
            EXPECT_EQ(strips[size_t(i)].y, ground[size_t(i)].y);
            EXPECT_EQ(strips[size_t(i)].a, 1.0f);
        }
        const TerrainEdge e = far_band_edge(40, z);
        EXPECT_FLOAT_EQ(e.lift, far_band_lift(40, z));
        EXPECT_EQ(e.alpha, uint8_t(far_band_fade(e.lift) * 255.0f));
    }
    // The band's pines keep alpha 1 where they leave the ground and fade as it rises.
    EXPECT_NEAR(far_band_tree_alpha(far_band_lift(32, 0.0f)), 1.0f, 1e-6);
    EXPECT_LT(far_band_tree_alpha(far_band_lift(47, 0.0f)), 0.1f);
    for (int k = 32; k < 47; ++k) EXPECT_LT(far_band_tree_alpha(far_band_lift(k + 1, -2.0f)), far_band_tree_alpha(far_band_lift(k, -2.0f)));
}

TEST(TerrainScroll, TowardTheViewerStepsRowsAndWraps) {
    struct Case { float z; int row; int frame_ms; float want_z; int want_row; };
    const Case cases[] = {
        {0.0f, 7, 0, 0.0f, 7},         // 0 ms: nothing moves
        {2.5f, 7, 0, 2.5f, 7},
        {4.0f, 0, 0, 0.0f, 1},         // the initial 4 becomes 0 and one row
        {0.0f, 7, 5, 2.56f, 7},        // 2.56 units, no row yet
        {1.0f, 250, 100, 0.2f, 7},     // 51.2 units: 13 rows, 250 + 13 wraps to 7
        {0.0f, 255, 8, 0.096f, 0},     // 4.096: exactly one row, 255 -> 0
        {3.0f, 10, 2000, 3.0f, 10},    // 1024 units: 256 rows, all the way round
    };
    for (const Case& c : cases) {
        TerrainScroll s{c.z, c.row};
        scroll_toward_viewer(s, c.frame_ms);
        EXPECT_NEAR(s.z, c.want_z, 1e-3) << c.frame_ms;
        EXPECT_EQ(s.row, c.want_row) << c.frame_ms;
        EXPECT_GE(s.z, 0.0f);
        EXPECT_LT(s.z, 4.0f);
    }
}

TEST(TerrainScroll, AwayFromTheViewerStepsRowsBackAndWraps) {
    struct Case { float z; int row; int frame_ms; float want_z; int want_row; };
    const Case cases[] = {
        {-1.0f, 9, 0, -1.0f, 9},
        {-4.0f, 0, 0, 0.0f, 255},      // the initial -4 becomes 0, row 0 wraps to 255
        {0.0f, 9, 10, -2.56f, 9},
        {-1.0f, 3, 100, -2.6f, 253},   // 25.6 units: 6 rows back past 0
        {0.0f, 0, 1000, 0.0f, 192},    // 256 units: 64 rows
    };
    for (const Case& c : cases) {
        TerrainScroll s{c.z, c.row};
        scroll_away_from_viewer(s, c.frame_ms);
        EXPECT_NEAR(s.z, c.want_z, 1e-3) << c.frame_ms;
        EXPECT_EQ(s.row, c.want_row) << c.frame_ms;
        EXPECT_GT(s.z, -4.0f);
        EXPECT_LE(s.z, 0.0f);
    }
}

TEST(TerrainScroll, TunnelAndRoll) {
    float z = 4.0f;
    scroll_ring_tunnel(z, 0);
    EXPECT_EQ(z, 4.0f);
    scroll_ring_tunnel(z, 100);  // + 38.4
    EXPECT_NEAR(z, 10.4f, 1e-4);
    scroll_ring_tunnel(z, 1000);  // + 384 = 12 rings
    EXPECT_NEAR(z, 10.4f, 1e-3);
    float roll = 350.0f;
    advance_roll(roll, 0);
    EXPECT_EQ(roll, 350.0f);
    advance_roll(roll, 200);  // 368 -> 8
    EXPECT_NEAR(roll, 8.0f, 1e-4);
    roll = 300.0f;
    advance_roll(roll, 1000);  // 390 -> 30
    EXPECT_NEAR(roll, 30.0f, 1e-4);
}

// The landscape view of the glowing snowfield: perspective, fog, smooth shading.
void landscape_view(float z) {
    glViewport(0, 0, 640, 480);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(4.0f / 3.0f), 1.0, 512.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, -24.0f, z);
    const float fog[4] = {0.25f, 0.1f, 0.0f, 1.0f};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 160.0f);
    glFogfv(GL_FOG_COLOR, fog);
    glDisable(GL_BLEND);
}

// One call per vertex, straight from the map: ground rows 0 .. 47, then the blended far band.
void draw_immediate(const uint8_t* map, int R, float z) {
    auto h = [&](int c, int r) { return int(map[(r & 255) * 256 + c]); };
    auto corner = [&](int c, int r, float zz, float lift, uint8_t a) {
        const uint8_t g = uint8_t(h(c, r) + 128 > 255 ? 255 : h(c, r) + 128);
        glColor4ub(g, g, g, a);
        glVertex3f(float(c - 128), float(h(c, r)) * 0.24705882f + lift, zz);
    };
    for (int j = 0; j < 64; ++j) {
        if (j == 48) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        const int k = j - 16, r = R + j;
        const float lift = j < 48 ? 0.0f : float(k - 32) * 2.0f - z * 0.5f;
        const uint8_t a = j < 48 ? 255 : uint8_t((1.0f - lift * 0.027777778f) * 255.0f);
        const float zf = float(-4 * k), zb = float(-4 * k - 4);
        glBegin(GL_QUADS);
        for (int c = 0; c < 255; ++c) {
            corner(c, r, zf, lift, a);
            corner(c + 1, r, zf, lift, a);
            corner(c + 1, r + 1, zb, lift, a);
            corner(c, r + 1, zb, lift, a);
        }
        glEnd();
    }
}

void draw_arrays(const uint8_t* map, int R, float z) {
    std::vector<TerrainCorner> corners(64 * terrain_corners_per_row);
    for (int j = 0; j < 64; ++j) {
        const float lift = j < 48 ? 0.0f : far_band_lift(j - 16, z);
        const uint8_t a = j < 48 ? 255 : uint8_t(far_band_fade(lift) * 255.0f);
        terrain_strip_corners(map, R, j, lift, a, &corners[j * terrain_corners_per_row]);
    }
    draw_terrain_corners(corners.data(), 48);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_terrain_corners(&corners[48 * terrain_corners_per_row], 16);
}

TEST(TerrainStrip, VertexArraysDrawThePixelsOfOneCallPerVertex) {
    ASSERT_TRUE(gl_test_context());
    static HeightMap map;
    make_height_map(map, 0x1337BEEF, 2048);
    for (const int R : {0, 200, 230}) {  // 230 + 63 reads rows past 255
        const float z = -1.75f;
        landscape_view(z);
        draw_immediate(map.cell, R, z);
        const std::vector<uint8_t> immediate = gl_read_rgba();
        landscape_view(z);
        draw_arrays(map.cell, R, z);
        const std::vector<uint8_t> arrays = gl_read_rgba();
        int sky = 0;
        for (size_t i = 0; i < immediate.size(); i += 4) sky += immediate[i + 2] == 77 ? 1 : 0;
        EXPECT_LT(sky, 640 * 480 / 2) << R;  // the ground fills most of the view
        int differ = 0, first = -1;
        for (size_t i = 0; i < immediate.size(); ++i)
            if (immediate[i] != arrays[i]) {
                if (first < 0) first = int(i);
                ++differ;
            }
        EXPECT_EQ(differ, 0) << "row index " << R << ", first at byte " << first;
    }
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

// The ridge's soft edge stands on the strip's back edge (the map row behind), opaque
// there and transparent `height` above, in the back edge's grey.
TEST(TerrainStrip, RidgeFringeStandsOnTheBackEdge) {
    std::vector<uint8_t> map(65536, 0);
    for (int c = 0; c < 256; ++c) map[11 * 256 + c] = uint8_t(c), map[12 * 256 + c] = uint8_t(255 - c);
    std::vector<TerrainCorner> strip(terrain_corners_per_row), fringe(terrain_corners_per_row);
    terrain_strip_corners(map.data(), 10, 1, TerrainEdge{0.0f, 255}, TerrainEdge{1.25f, 200}, strip.data());
    ridge_fringe_corners(strip.data(), 1.5f, fringe.data());
    for (int c : {0, 100, 254}) {
        const TerrainCorner* f = &fringe[size_t(c) * 4];
        const struct { int column; float alpha, rise; } want[4] = {
            {c, 1, 0}, {c + 1, 1, 0}, {c + 1, 0, 1.5f}, {c, 0, 1.5f}};
        for (int i = 0; i < 4; ++i) {
            const float h = float(255 - want[i].column);
            EXPECT_EQ(f[i].x, float(want[i].column - 128)) << c << " " << i;
            EXPECT_EQ(f[i].z, -4.0f * (1 - 16) - 4.0f) << c << " " << i;
            EXPECT_FLOAT_EQ(f[i].y, h * 0.24705882f + 1.25f + want[i].rise) << c << " " << i;
            EXPECT_EQ(f[i].r, float(std::min(int(h) + 128, 255)) / 255.0f) << c << " " << i;
            EXPECT_EQ(f[i].a, want[i].alpha) << c << " " << i;
        }
    }
}

// The landscape view: the rocket's 45-degree perspective (aspect 4/3, near 1, far 512)
// and the ground shifted by (0, -24, z).
struct View { float m[16], p[16]; };

View landscape_matrices(float z) {
    View v{};
    v.m[0] = v.m[5] = v.m[10] = v.m[15] = 1.0f;
    v.m[13] = -24.0f;
    v.m[14] = z;
    const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f), n = 1.0f, far = 512.0f;
    v.p[0] = f / (4.0f / 3.0f);
    v.p[5] = f;
    v.p[10] = (far + n) / (n - far);
    v.p[11] = -1.0f;
    v.p[14] = 2.0f * far * n / (n - far);
    return v;
}

// Share of the view that the square of corners c[0 .. 3] covers, unclipped.
float view_share(const View& v, const BillboardCorner* c) {
    float nx[2], ny[2];
    for (int i : {0, 1}) {
        const BillboardCorner& k = c[i * 2];
        const float ex = k.x + v.m[12], ey = k.y + v.m[13], ez = k.z + v.m[14];
        nx[i] = v.p[0] * ex / -ez;
        ny[i] = v.p[5] * ey / -ez;
    }
    return std::fabs((nx[1] - nx[0]) * (ny[1] - ny[0])) / 4.0f;
}

TEST(Pines, SkippedAtTheEyeUnchangedFarAway) {
    const View v = landscape_matrices(1.5f);  // the eye at (0, 24, -1.5)
    BillboardCorner out[4], want[4];
    std::memset(out, 0xAB, sizeof out);
    const BillboardCorner untouched = out[0];
    struct Point { float x, y, z; };
    for (const Point at : {Point{0.0f, 24.0f, -1.5f}, Point{0.5f, 22.0f, -2.0f}, Point{0.0f, 20.0f, 8.0f}}) {
        // At, beside and behind the eye.
        EXPECT_EQ(pine_sprite_corners(v.m, v.p, at.x, at.y, at.z, 1.0f, out), 0) << at.y << " " << at.z;
        EXPECT_EQ(std::memcmp(&out[0], &untouched, sizeof untouched), 0);
    }
    // Far away (60 and 180 units): exactly the sprite it always was.
    for (const float z : {-60.0f, -180.0f}) {
        ASSERT_EQ(pine_sprite_corners(v.m, v.p, 10.0f, 19.0f, z, 0.625f, out), 1);
        billboard_corners(v.m, 10.0f, 19.0f, z, 4.0f, 1, 1, 1, 0.625f, want);
        EXPECT_EQ(std::memcmp(out, want, sizeof out), 0) << z;
    }
}

// A pine coming down the path toward the eye fades without a step back and is gone
// before its square covers a third of the view.
TEST(Pines, FadeBeforeTheyFillTheView) {
    const View v = landscape_matrices(0.0f);
    float last = 1.0f;
    int faded = 0;
    for (float z = -120.0f; z <= 0.0f; z += 0.125f) {
        BillboardCorner out[4];
        const float fade = pine_view_fade(v.m, v.p, 0.0f, 22.0f, z);
        EXPECT_LE(fade, last) << z;
        last = fade;
        if (pine_sprite_corners(v.m, v.p, 0.0f, 22.0f, z, 1.0f, out) == 0) continue;
        EXPECT_FLOAT_EQ(out[0].a, fade) << z;
        EXPECT_LE(view_share(v, out), 1.0f / 3.0f) << z;
        if (fade < 1.0f) ++faded;
    }
    EXPECT_EQ(last, 0.0f);
    EXPECT_GT(faded, 40) << "a fade, not a cut";
    EXPECT_EQ(pine_view_fade(v.m, v.p, 0.0f, 22.0f, -40.0f), 1.0f);  // a sixteenth of the view or less
}

}  // namespace
