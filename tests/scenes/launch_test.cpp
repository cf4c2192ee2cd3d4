// The launch scenes: the furniture's fall and its own white, the silo seen from
// inside and its pad from above, and the silo scene's approach, climb and view,
// read back from what the GL draws.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assets/assets.h"
#include "core/arena.h"
#include "core/curves.h"
#include "core/random.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "tests/feedback.h"
#include "tests/gl_context.h"

namespace {

class Launch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gl_test_context());
        ASSERT_EQ(arena_start(), 1);
        ASSERT_EQ(load_motion_curves(), 1);
        ASSERT_EQ(init_chrome_envmap(), 1);
        ASSERT_EQ(init_glow_and_silo(), 1);
        ASSERT_EQ(init_screen_images(), 1);
        ASSERT_EQ(init_scene_props(), 1);
        ASSERT_EQ(init_exhaust_tables(), 1);
    }
};

void clear_black() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Screen picture `row` (RGBA, raw image 12 + row) at (left, top), blended over black.
struct Placed { int row, left, top; };

// Pixels of the screen columns [x0, x1) that differ by more than 1 from the placed
// picture (black where the picture does not reach).
int mismatches(const std::vector<uint8_t>& screen, const Placed& p, int x0, int x1) {
    const ScreenImage& image = screen_image(p.row);
    const uint8_t* pixels = raw_image(12 + p.row);
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = x0; x < x1; ++x) {
            const int u = x - p.left, v = y - p.top;
            int want[3] = {0, 0, 0};
            if (u >= 0 && v >= 0 && u < int(image.width) && v < int(image.height)) {
                const uint8_t* s = pixels + (v * image.width + u) * 4;
                for (int k = 0; k < 3; ++k) want[k] = s[k] * s[3] / 255;
            }
            const uint8_t* got = &screen[(y * 640 + x) * 4];
            for (int k = 0; k < 3; ++k)
                if (std::abs(got[k] - want[k]) > 1) {
                    ++bad;
                    break;
                }
        }
    return bad;
}

// Lit pixels in the screen.
int lit_pixels(const std::vector<uint8_t>& screen) {
    int n = 0;
    for (size_t i = 0; i < screen.size(); i += 4) n += (screen[i] | screen[i + 1] | screen[i + 2]) != 0;
    return n;
}

}  // namespace

TEST_F(Launch, FurnitureFallsFrom600PixelsAboveAndSettlesInItsOwnColours) {
    // The table alone covers columns 220..339, the sofa alone 477..639.
    const struct { int ms; int drop; } frames[] = {
        {1000, -600},                  // the first frame: both pictures 600 pixels up, out of sight
        {3500, -150},                  // 2.5 s: 2.5 (240 - 60) - 600
        {6000, 0}, {9000, 0},          // settled from 5 s on
    };
    for (const auto& f : frames) {
        clear_black();
        glColor4f(0.2f, 0.3f, 0.4f, 0.5f);   // whatever the layer beneath left current
        layer_furniture_drop(31, 0, 31 * 64, f.ms, 16);
        const std::vector<uint8_t> screen = gl_read_rgba();
        EXPECT_EQ(mismatches(screen, {5, 220, 100 + f.drop}, 220, 340), 0) << f.ms;
        EXPECT_EQ(mismatches(screen, {6, 340, 4 + f.drop}, 477, 640), 0) << f.ms;
        if (f.drop == -600) {
            EXPECT_EQ(lit_pixels(screen), 0);
        }
    }
}

TEST_F(Launch, SiloIsSeenFromInsideAndItsPadFromAbove) {
    auto view = [](float eye_y, float pitch) {
        clear_black();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, 4.0 / 3.0, 1, 400);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(pitch, 1, 0, 0);
        glTranslatef(0, -eye_y, 0);
        draw_silo();
        glPopAttrib();
        return gl_read_rgba();
    };
    // From the axis, looking level: the wall all round fills the view.
    EXPECT_EQ(lit_pixels(view(0, 0)), 640 * 480);
    // From above, looking straight down: the pad's bright centre disk lies in the middle.
    const std::vector<uint8_t> above = view(40, 90);
    const uint8_t* middle = &above[(240 * 640 + 320) * 4];
    EXPECT_GT(middle[0], 64);                 // the centre disk, chrome-white
    // From below, looking up at the pad: its rings face away and are culled.
    const std::vector<uint8_t> below = view(-60, -90);
    EXPECT_EQ(below[(240 * 640 + 320) * 4], 0);
}

TEST_F(Launch, SiloViewerClosesOnTheAxisFor4SecondsWhileTheRocketLiftsOff) {
    // The view of curve 13 two seconds in, held for every frame below.
    const int ids[] = {13};
    sample_motion_curves(50000, 1, ids);
    sample_motion_curves(52000, 1, ids);
    const CurvePoint look = *motion_curve_value(13);

    // The rocket's nose tip: the mesh vertex furthest along -z (interleaved t2 n3 v3 floats).
    const auto* root = static_cast<const MeshChunk*>(rocket_mesh());
    const float* v = reinterpret_cast<const float*>(static_cast<const uint8_t*>(rocket_mesh()) + 8 + 12);
    float tip[3] = {0, 0, 1e9f};
    for (uint32_t i = 0; i < mesh_vertex_count(root); ++i)
        if (v[i * 8 + 7] < tip[2]) tip[0] = v[i * 8 + 5], tip[1] = v[i * 8 + 6], tip[2] = v[i * 8 + 7];

    // Where the nose tip should land, in window pixels: the rocket stands nose up with its
    // nozzle exit (4 units behind its origin) on the pad at y = -18, then climbs `height`.
    auto expected_nose = [&](double approach, double height, double* wx, double* wy) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glRotatef(look.y - 240, 1, 0, 0);
        glRotatef(look.x - 320, 0, 1, 0);
        glTranslatef(0, 0, float(100 - approach));
        double model[16], projection[16], wz;
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(60, 4.0 / 3.0, 1, 256);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        const GLint viewport[4] = {0, 0, 640, 480};
        // Nose up (90 degrees about x): mesh (x, y, z) stands at (x, -z, y).
        gluProject(tip[0], -18 + 4 + height - tip[2], tip[1], model, projection, viewport, wx, wy, &wz);
    };
    // Distance in pixels from (wx, wy) to the nearest hull vertex (the lit hull's alpha is
    // 0.75, which no exhaust sprite has) the layer sends.
    auto nearest_hull_vertex = [&](int time_ms, int frame_ms, double wx, double wy) {
        const std::vector<FeedbackPolygon> polygons =
            feedback_polygons(1, [&] { layer_silo_launch(36, 0, 36 * 64, time_ms, frame_ms); });
        double best = 1e9;
        for (const FeedbackPolygon& polygon : polygons) {
            if (std::fabs(polygon[0].a - 0.75f) > 1e-4f) continue;
            for (const FeedbackVertex& p : polygon)
                best = std::min(best, std::hypot((p.x + 1) * 320 - wx, (p.y + 1) * 240 - wy));   // window pixels
        }
        return best;
    };
    // Frames (frame_ms) and the approach and height they leave: the approach 20 units a
    // second, held at 80; the height 2 t + 2 t^2 after t s; frames of 0 ms move nothing.
    const struct { int frame_ms; double approach, height; } frames[] = {
        {0, 0, 0}, {0, 0, 0}, {1000, 20, 4}, {0, 20, 4}, {500, 30, 7.5}, {500, 40, 12}, {1000, 60, 24}, {1000, 80, 40},
        {500, 80, 49.5},
    };
    int time_ms = 52000, checked = 0;
    for (const auto& f : frames) {
        time_ms += f.frame_ms;
        double want_x = 0, want_y = 0;
        expected_nose(f.approach, f.height, &want_x, &want_y);
        const double distance = nearest_hull_vertex(time_ms, f.frame_ms, want_x, want_y);
        // Past the scene's 3.4 s the nose may have climbed out of the view's top.
        if (want_x < 0 || want_x >= 640 || want_y < 0 || want_y >= 470) continue;
        ++checked;
        EXPECT_LT(distance, 0.05) << "after a frame of " << f.frame_ms << " ms";
        // A rocket one unit higher or lower would miss it.
        double off_x = 0, off_y = 0;
        expected_nose(f.approach, f.height + 1, &off_x, &off_y);
        EXPECT_GT(std::hypot(off_x - want_x, off_y - want_y), 1.0);
    }
    EXPECT_GE(checked, 6);
}

TEST(LauncherFlaps, NormalsTiltAcrossEachFlapWhichFillsItsRectangleFacingTheViewer) {
    const struct { float height, width; } sizes[] = {{32, 32}, {16, 16}, {2, 0.5f}};
    for (const auto& size : sizes)
        for (int side = 0; side < 2; ++side) {
            FlapVertex v[flap_vertex_count];
            launcher_flap_quads(size.height, size.width, side, v);
            const float z0 = side == 0 ? 0.0f : -size.width;
            float lo_y = 1e9f, hi_y = -1e9f, lo_z = 1e9f, hi_z = -1e9f, widest = 0;
            for (const FlapVertex& p : v) {
                EXPECT_FLOAT_EQ(p.x, 6.0f);
                EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1.0f, 1e-5f);
                EXPECT_LT(p.nx, -0.5f);   // toward the viewer's side
                lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
                lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
                // The angle between this normal and the first one.
                widest = std::max(widest, std::acos(std::min(1.0f, p.nx * v[0].nx + p.ny * v[0].ny + p.nz * v[0].nz)));
            }
            EXPECT_FLOAT_EQ(lo_y, 0.0f);
            EXPECT_FLOAT_EQ(hi_y, size.height);
            EXPECT_FLOAT_EQ(lo_z, z0);
            EXPECT_FLOAT_EQ(hi_z, z0 + size.width);
            EXPECT_GT(widest, 0.6f) << "the normals must spread over the flap";   // radians
            // Every quad is wound to face -x: (b - a) x (c - a) points along -x.
            for (int q = 0; q < flap_vertex_count; q += 4) {
                const FlapVertex &a = v[q], &b = v[q + 1], &c = v[q + 2];
                const float cross_x = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
                EXPECT_LT(cross_x, 0.0f) << q;
            }
        }
}

TEST_F(Launch, FlapUnderTheChromeIsNotOneFlatColour) {
    // A flap as the launcher shows it (turned as in its scene), read back under the chrome
    // sphere map: with its own normals, and again with every normal the flat one.
    auto draw_flap = [](bool flat) {
        clear_black();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, 4.0 / 3.0, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(-10, -10, -60);
        glRotatef(90, 0, 1, 0);
        glRotatef(-30, 1, 0, 0);
        glColor4f(1, 1, 1, 1);
        use_chrome_sphere_map();
        FlapVertex v[flap_vertex_count];
        launcher_flap_quads(16, 16, 0, v);
        glBegin(GL_QUADS);
        for (const FlapVertex& p : v) {
            if (flat) glNormal3f(-1, 0, 0); else glNormal3f(p.nx, p.ny, p.nz);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        glPopAttrib();
        std::vector<int> lumas;
        const std::vector<uint8_t> screen = gl_read_rgba();
        for (size_t i = 0; i < screen.size(); i += 4)
            if (screen[i] | screen[i + 1] | screen[i + 2]) lumas.push_back((screen[i] * 3 + screen[i + 1] * 6 + screen[i + 2]) / 10);
        std::sort(lumas.begin(), lumas.end());
        return lumas;
    };
    const std::vector<int> shaded = draw_flap(false);
    ASSERT_GT(shaded.size(), 2000u);   // the flap is in view
    const int spread = shaded[shaded.size() * 9 / 10] - shaded[shaded.size() / 10];
    EXPECT_GT(spread, 40) << "luma from the 10th to the 90th percentile";
    // The fault it mends: one normal for the whole flap reads almost one texel.
    const std::vector<int> flat = draw_flap(true);
    EXPECT_LT(flat[flat.size() * 9 / 10] - flat[flat.size() / 10], spread / 2);
}

TEST(LauncherSway, StartsLevelAndRocksGentlyEitherWay) {
    EXPECT_FLOAT_EQ(launcher_sway(0), 0.0f);
    float lo = 0, hi = 0;
    for (int ms = 0; ms <= 6000; ms += 20) {
        const float a = launcher_sway(ms * 0.001f);
        lo = std::min(lo, a), hi = std::max(hi, a);
        // Never still for half a second: within any half second it moves by a fifth of a
        // degree at least, even where it turns back.
        float window_lo = a, window_hi = a;
        for (int k = 1; k <= 25; ++k) {
            const float b = launcher_sway((ms + 20 * k) * 0.001f);
            window_lo = std::min(window_lo, b), window_hi = std::max(window_hi, b);
        }
        EXPECT_GT(window_hi - window_lo, 0.2f) << ms;
    }
    EXPECT_NEAR(hi, 1.5f, 0.01f);
    EXPECT_NEAR(lo, -1.5f, 0.01f);
}

TEST_F(Launch, SiloWallReadsPanelledAndLitFromThePad) {
    // From the axis at the pad's height, looking level at the wall: panels with seams,
    // brighter low down by the pad's floodlights than high up.
    auto wall = [](float eye_y, float pitch) {
        clear_black();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, 4.0 / 3.0, 1, 400);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(pitch, 1, 0, 0);
        glTranslatef(0, -eye_y, 0);
        draw_silo();
        glPopAttrib();
        return gl_read_rgba();
    };
    auto luma = [](const std::vector<uint8_t>& s, int x, int y) {
        const uint8_t* p = &s[(y * 640 + x) * 4];
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    };
    // The median luma along the middle row: the wall at the eye's height.
    auto wall_luma = [&](const std::vector<uint8_t>& s) {
        std::vector<int> row;
        for (int x = 0; x < 640; ++x) row.push_back(luma(s, x, 240));
        std::sort(row.begin(), row.end());
        return row[320];
    };
    const std::vector<uint8_t> low = wall(-5, 0), high = wall(100, 0);
    EXPECT_GT(wall_luma(low), 60);
    EXPECT_GT(wall_luma(low), wall_luma(high) + 20);
    // Along the middle row the seams cut dark notches into the lit panels.
    int darkest = 255, brightest = 0;
    for (int x = 0; x < 640; ++x) {
        darkest = std::min(darkest, luma(low, x, 240));
        brightest = std::max(brightest, luma(low, x, 240));
    }
    EXPECT_GT(brightest - darkest, 50);
}
