// Scene props: the chrome bands, the glow sprite's edge, the geometry the box,
// cylinder, silo and ring lists really draw, and the snow layers' repeat wrap.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "tests/feedback.h"
#include "tests/gl_context.h"

namespace {

class Props : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gl_test_context());
        ASSERT_EQ(init_chrome_envmap(), 1);
        ASSERT_EQ(init_glow_and_silo(), 1);
        ASSERT_EQ(init_screen_images(), 1);
        ASSERT_EQ(init_scene_props(), 1);
    }
};

std::vector<uint8_t> texture_rgba(GLuint texture, int size) {
    std::vector<uint8_t> pixels(size * size * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

struct Box { float lo[3], hi[3]; };

Box extent(const std::vector<FeedbackPolygon>& polygons) {
    Box box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (const FeedbackPolygon& polygon : polygons)
        for (const FeedbackVertex& v : polygon) {
            const float p[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) box.lo[k] = std::min(box.lo[k], p[k]), box.hi[k] = std::max(box.hi[k], p[k]);
        }
    return box;
}

std::vector<FeedbackPolygon> list_polygons(GLuint list, float reach) {
    return feedback_polygons(reach, [list] { glCallList(list); });
}

// Lit pixels of a list drawn on black, turned by (a about x, then b about y): their
// count, the area they cover in units and their bounding box in units.
struct Coverage { int pixels; double area; float lo_x, hi_x, lo_y, hi_y; };
constexpr float pixels_per_unit = 20;

void draw_turned(GLuint list, const float* turn, GLenum cull) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-16, 16, -12, 12, -30, 30);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(turn[0], 1, 0, 0);
    glRotatef(turn[1], 0, 1, 0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    if (cull != GL_NONE) {
        glEnable(GL_CULL_FACE);
        glCullFace(cull);
    }
    glCallList(list);
    glPopAttrib();
}

Coverage draw_coverage(GLuint list, const float* turn, GLenum cull) {
    draw_turned(list, turn, cull);
    const std::vector<uint8_t> screen = gl_read_rgba();
    Coverage c{0, 0, 1e9f, -1e9f, 1e9f, -1e9f};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = &screen[(y * 640 + x) * 4];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            ++c.pixels;
            const float ux = (x - 320) / pixels_per_unit, uy = (240 - y) / pixels_per_unit;
            c.lo_x = std::min(c.lo_x, ux), c.hi_x = std::max(c.hi_x, ux + 1 / pixels_per_unit);
            c.hi_y = std::max(c.hi_y, uy), c.lo_y = std::min(c.lo_y, uy - 1 / pixels_per_unit);
        }
    c.area = c.pixels / double(pixels_per_unit * pixels_per_unit);
    return c;
}

// Red channel of the pixel at unit coordinates (x, y) of the list seen along z.
int pixel_at(GLuint list, const float* turn, float x, float y) {
    draw_turned(list, turn, GL_NONE);
    return gl_pixel(int(320 + x * pixels_per_unit), int(240 - y * pixels_per_unit)).r;
}

}  // namespace

TEST_F(Props, ChromeBandsRepeatEverySixtyFourRowsFrom255Down) {
    const std::vector<uint8_t> pixels = texture_rgba(chrome_texture(), 256);
    // The single-precision step is a hair above 2 pi / 512, so the later crests truncate to 254.
    const struct { int row, value; } cases[] = {{0, 255}, {32, 127}, {64, 254}, {96, 127}, {128, 254}, {192, 254}};
    for (const auto& c : cases)
        for (int column : {0, 100, 255}) {
            const uint8_t* p = &pixels[(c.row * 256 + column) * 4];
            EXPECT_EQ(p[0], c.value) << "row " << c.row;
            EXPECT_EQ(p[1], c.value) << "row " << c.row;
            EXPECT_EQ(p[2], c.value) << "row " << c.row;
            EXPECT_EQ(p[3], 255) << "row " << c.row;
        }
    // Every row lies in 127 .. 255; row 16 sits half-way down the band, its cosine a
    // hair below zero, so it truncates to 190.
    for (int row = 0; row < 256; ++row) EXPECT_GE(pixels[row * 256 * 4], 127);
    EXPECT_EQ(pixels[16 * 256 * 4], 190);
}

TEST_F(Props, GlowIsWhiteAndFadesToNothingAtRadius127AndAHalf) {
    const std::vector<uint8_t> pixels = texture_rgba(glow_texture(), 256);
    int opaque_inside = 0;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            const uint8_t* p = &pixels[(i * 256 + j) * 4];
            ASSERT_EQ(p[0] & p[1] & p[2], 255);
            const double r = std::sqrt(double((i - 128) * (i - 128) + (j - 128) * (j - 128)));
            if (r >= 127.5) {
                EXPECT_EQ(p[3], 0) << i << ", " << j;
            }
            if (r < 64 && p[3] > 16) ++opaque_inside;
        }
    EXPECT_EQ(pixels[3], 0);                             // the corners
    EXPECT_EQ(pixels[(255 * 256 + 255) * 4 + 3], 0);
    EXPECT_GT(opaque_inside, 3000);                      // a cloudy glow inside, not an empty sprite
}

TEST_F(Props, BevelledBoxesSpanTheirExtentsWithCutEdgesAndCorners) {
    // Seen along each axis, 20 pixels a unit. (Mesa's feedback mode drops all but the first
    // primitive of a display list, so these lists are measured from their pixels.)
    const struct { GLuint list; float half[3], centre_y; } cases[] = {
        {slab_list(), {1, 8, 8}, -3},   // y from -11 to +5
        {cube_list(), {6, 6, 6}, 0},
    };
    for (const auto& c : cases) {
        const float along_z[3] = {0, 0, 0}, along_x[3] = {0, 90, 0};
        const Coverage front = draw_coverage(c.list, along_z, GL_NONE);
        EXPECT_NEAR(front.lo_x, -c.half[0], 0.05) << "x";
        EXPECT_NEAR(front.hi_x, c.half[0], 0.05) << "x";
        EXPECT_NEAR(front.lo_y, c.centre_y - c.half[1], 0.05) << "y";
        EXPECT_NEAR(front.hi_y, c.centre_y + c.half[1], 0.05) << "y";
        const Coverage side = draw_coverage(c.list, along_x, GL_NONE);
        EXPECT_NEAR(side.lo_x, -c.half[2], 0.05) << "z";
        EXPECT_NEAR(side.hi_x, c.half[2], 0.05) << "z";
        // The edges are cut: the silhouette's corner pixels are empty, and seen along z
        // its area is the rectangle less four corner triangles of 1/4 x 1/4 of the extents.
        const double w = 2 * c.half[0], h = 2 * c.half[1];
        EXPECT_NEAR(front.area, w * h - 4 * 0.5 * (w / 8) * (h / 8), 0.02 * w * h);
        // Only the corner facets cover the middle of each cut corner seen along z.
        const float cx = 0.8f * c.half[0], cy = c.centre_y + 0.8f * c.half[1];
        EXPECT_GT(pixel_at(c.list, along_z, cx, cy), 0) << "corner facet";
        // Wound counter-clockwise from outside: with back faces culled, every view of the
        // convex box is still covered, from the axes and from a diagonal.
        const float views[][3] = {{0, 0, 0}, {0, 90, 0}, {90, 0, 0}, {0, 180, 0}, {35, 45, 0}, {-35, 225, 0}};
        for (const auto& v : views) {
            const Coverage all = draw_coverage(c.list, v, GL_NONE);
            const Coverage culled = draw_coverage(c.list, v, GL_BACK);
            EXPECT_EQ(culled.pixels, all.pixels) << v[0] << ", " << v[1];
            EXPECT_EQ(draw_coverage(c.list, v, GL_FRONT).pixels, all.pixels) << v[0] << ", " << v[1];
        }
    }
}

TEST_F(Props, ChromeCylindersSiloWallAndRingsHaveTheirSizes) {
    const struct { GLuint list; float radius_in, radius_out, length; float reach; } cases[] = {
        {bolt_list(), 1, 1, 12, 20},
        {shaft_list(), 4, 4, 80, 100},
        {silo_wall_list(), 128, 128, 256, 300},
        {ring_disks_list(), 0, 28, 0, 40},
    };
    for (const auto& c : cases) {
        const std::vector<FeedbackPolygon> polygons = list_polygons(c.list, c.reach);
        ASSERT_FALSE(polygons.empty());
        float r_lo = 1e9f, r_hi = 0;
        for (const FeedbackPolygon& polygon : polygons)
            for (const FeedbackVertex& v : polygon) {
                const float r = std::sqrt(v.x * v.x + v.y * v.y);
                r_lo = std::min(r_lo, r), r_hi = std::max(r_hi, r);
            }
        const float tolerance = c.reach * 2e-4f;
        EXPECT_NEAR(r_lo, c.radius_in, tolerance);
        EXPECT_NEAR(r_hi, c.radius_out, tolerance);
        const Box box = extent(polygons);
        EXPECT_NEAR(box.lo[2], 0, tolerance);
        EXPECT_NEAR(box.hi[2], c.length, tolerance);
    }
}

TEST_F(Props, RingDisksLeaveGapsBetweenTheirFourRings) {
    // No vertex of the rings lies strictly inside a gap (4..8, 12..16, 20..24).
    for (const FeedbackPolygon& polygon : list_polygons(ring_disks_list(), 40))
        for (const FeedbackVertex& v : polygon) {
            const float r = std::sqrt(v.x * v.x + v.y * v.y);
            for (float gap : {6.0f, 14.0f, 22.0f}) EXPECT_GT(std::fabs(r - gap), 1.99f);
        }
}

TEST_F(Props, SnowLayersRepeatAndOtherPicturesStayClamped) {
    const struct { int row; GLint wrap; } cases[] = {{2, GL_REPEAT}, {3, GL_REPEAT}, {4, GL_REPEAT}, {5, GL_CLAMP_TO_EDGE}};
    for (const auto& c : cases) {
        glBindTexture(GL_TEXTURE_2D, screen_image_tiles(c.row)[0]);
        GLint s = 0, t = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        EXPECT_EQ(s, c.wrap) << "row " << c.row;
        EXPECT_EQ(t, c.wrap) << "row " << c.row;
    }
}

TEST_F(Props, EyeTextureIsWhiteWithAGreyAndABlackRow) {
    std::vector<uint8_t> pixels(64);
    glBindTexture(GL_TEXTURE_2D, eye_texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels.data());
    for (int i = 0; i < 64; ++i) EXPECT_EQ(pixels[i], i < 48 ? 255 : i < 56 ? 128 : 0) << i;
    // The tower is raw image 11 as it stands.
    std::vector<uint8_t> tower = texture_rgba(tower_texture(), 256);
    EXPECT_TRUE(std::equal(tower.begin(), tower.end(), raw_image(11)));
}
