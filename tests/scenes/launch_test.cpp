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
