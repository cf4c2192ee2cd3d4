// The billboard quad faces the camera whatever the modelview's rotation; the glow
// octagon draws what the quad draws of a round sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "gfx/gfx.h"
#include "tests/gl_context.h"

namespace {

// Ortho view of 16 x 12 units: 40 pixels a unit, y up, origin at the screen centre.
void rotated_view(float* m) {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8, 8, -6, 6, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, -0.25f, -5.0f);
    glRotatef(35.0f, 0.3f, 1.0f, 0.2f);
    glRotatef(-70.0f, 1.0f, 0.0f, 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Screen pixel (x from the left, y from the top) of object point p.
void project(const float* m, const float* p, int& sx, int& sy) {
    const float ex = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const float ey = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    sx = int(320 + ex * 40);
    sy = int(240 - ey * 40);
}

TEST(Billboard, FacesTheCameraWithTextureUpright) {
    ASSERT_TRUE(gl_test_context());
    float m[16];
    rotated_view(m);
    // 2 x 2 texture: red (0, 0), green (1, 0) in the first row; blue, white above.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float centre[3] = {0.7f, -0.4f, 1.1f};
    draw_billboard_quad(m, centre[0], centre[1], centre[2], 1.0f, 1, 1, 1, 1);
    glDisable(GL_TEXTURE_2D);
    int x, y;
    project(m, centre, x, y);
    // An upright 80 x 80 pixel square around the projected centre.
    const struct { int dx, dy; uint8_t r, g, b; } cases[] = {
        {-20, 20, 255, 0, 0},   {20, 20, 0, 255, 0},  {-20, -20, 0, 0, 255}, {20, -20, 255, 255, 255},
        {-37, 37, 255, 0, 0},   {37, -37, 255, 255, 255}, {-44, 0, 0, 0, 0},  {44, 0, 0, 0, 0},
        {0, -44, 0, 0, 0},      {0, 44, 0, 0, 0}};
    for (const auto& c : cases) {
        const Rgba p = gl_pixel(x + c.dx, y + c.dy);
        EXPECT_EQ(p.r, c.r) << c.dx << "," << c.dy;
        EXPECT_EQ(p.g, c.g) << c.dx << "," << c.dy;
        EXPECT_EQ(p.b, c.b) << c.dx << "," << c.dy;
    }
}

TEST(Billboard, UsesTheGivenColourAndHalfSize) {
    ASSERT_TRUE(gl_test_context());
    float m[16];
    rotated_view(m);
    glDisable(GL_TEXTURE_2D);
    const float centre[3] = {-1.0f, 0.5f, 0.0f};
    draw_billboard_quad(m, centre[0], centre[1], centre[2], 2.0f, 0.2f, 0.6f, 1.0f, 1.0f);
    int x, y;
    project(m, centre, x, y);
    const Rgba inside = gl_pixel(x + 75, y - 75), outside = gl_pixel(x + 85, y);
    EXPECT_NEAR(inside.r, 51, 1);
    EXPECT_NEAR(inside.g, 153, 1);
    EXPECT_EQ(inside.b, 255);
    EXPECT_EQ(outside.b, 0);
}

// Many overlapping, blended, textured sprites: one vertex array gives exactly the
// pixels of one call per quad.
TEST(Billboard, BatchDrawsThePixelsOfSingleQuads) {
    ASSERT_TRUE(gl_test_context());
    float m[16];
    rotated_view(m);
    uint8_t texels[8 * 8 * 4];
    for (int i = 0; i < 64; ++i) {
        texels[i * 4 + 0] = uint8_t(i * 4);
        texels[i * 4 + 1] = uint8_t(255 - i * 3);
        texels[i * 4 + 2] = uint8_t(i * 37);
        texels[i * 4 + 3] = uint8_t((i % 8) * 32 + 16);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    struct Sprite { float x, y, z, h, r, g, b, a; };
    std::vector<Sprite> list;
    for (int i = 0; i < 300; ++i)
        list.push_back({float(i % 23) * 0.6f - 6.5f, float(i % 17) * 0.6f - 4.8f, float(i % 5) * 0.3f,
                        0.3f + float(i % 7) * 0.2f, float(i % 3) * 0.4f + 0.2f, float(i % 4) * 0.25f,
                        1.0f - float(i % 5) * 0.2f, 0.25f + float(i % 4) * 0.25f});
    for (const Sprite& s : list) draw_billboard_quad(m, s.x, s.y, s.z, s.h, s.r, s.g, s.b, s.a);
    const std::vector<uint8_t> single = gl_read_rgba();

    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<BillboardCorner> corners(list.size() * 4);
    for (size_t i = 0; i < list.size(); ++i) {
        const Sprite& s = list[i];
        billboard_corners(m, s.x, s.y, s.z, s.h, s.r, s.g, s.b, s.a, &corners[i * 4]);
    }
    draw_billboard_batch(corners.data(), int(list.size()));
    const std::vector<uint8_t> batched = gl_read_rgba();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDeleteTextures(1, &texture);

    int covered = 0;
    for (size_t i = 0; i < single.size(); i += 4) covered += single[i] | single[i + 1] | single[i + 2] ? 1 : 0;
    EXPECT_GT(covered, 640 * 480 / 2);  // the sprites cover most of the screen
    EXPECT_TRUE(single == batched);
    GLint array_on = 1;
    glGetIntegerv(GL_VERTEX_ARRAY, &array_on);
    EXPECT_EQ(array_on, 0);  // client state restored
}

}  // namespace

// The near-eye fade: nothing with the eye inside the sprite, full strength from six
// half-sizes away, rising between; measured in eye units whatever the frame's scale.
TEST(Billboard, FadesAsTheEyeNearsTheSprite) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A frame scaled by 10 and moved 5 eye units back: object z = -1 lies 15 units away.
    const float scaled[16] = {10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10, 0, 0, 0, -5, 1};
    const struct { const float* m; float x, y, z, h, lo, hi; } cases[] = {
        {identity, 0, 0, 0, 1, 0, 0},            // centred on the eye
        {identity, 0.5f, 0, -0.5f, 2, 0, 0},     // the eye inside it
        {identity, 0, 0, -2, 2, 0, 0},           // touching the eye
        {identity, 0, 0, -12, 2, 1, 1},          // six half-sizes away
        {identity, 30, 40, -100, 2, 1, 1},       // far off
        {identity, 0, 0, 3, 1, 0.3f, 0.4f},      // behind the eye counts by distance too: 3 half-sizes
        {identity, 0, 0, -5, 2, 0.15f, 0.3f},    // in between: 2.5 half-sizes
        {scaled, 0, 0, -1, 0.5f, 0.3f, 0.4f},    // 15 units, half-size 5: as the line below
        {identity, 0, 0, -15, 5, 0.3f, 0.4f},
    };
    for (const auto& c : cases) {
        const float f = billboard_eye_fade(c.m, c.x, c.y, c.z, c.h);
        EXPECT_GE(f, c.lo) << c.x << " " << c.y << " " << c.z << " " << c.h;
        EXPECT_LE(f, c.hi) << c.x << " " << c.y << " " << c.z << " " << c.h;
    }
    EXPECT_FLOAT_EQ(billboard_eye_fade(scaled, 0, 0, -1, 0.5f), billboard_eye_fade(identity, 0, 0, -15, 5));
    // It only ever grows with distance.
    float last = 0;
    for (float d = 0; d < 10; d += 0.25f) {
        const float f = billboard_eye_fade(identity, 0, 0, -d, 2);
        EXPECT_GE(f, last) << d;
        last = f;
    }
}

// A glow sprite behind a sphere fades softly instead of being cut: whole off the
// silhouette or in front of the near surface, gone well behind it, half on the limb.
TEST(Billboard, SphereHidesWhatLiesBehindItSoftly) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float sphere[4] = {0, 0, -100, 10};   // radius 10, 100 units ahead; near surface at z = -90
    const float none[4] = {0, 0, -100, 0};
    const struct { float x, y, z, h; const float* s; float lo, hi; } cases[] = {
        {0, 0, -50, 1, sphere, 1, 1},        // in front of it
        {0, 0, -120, 1, sphere, 0, 0},       // straight behind it
        {0, 0, -90, 1, sphere, 0.45f, 0.55f},  // on the near surface
        {30, 0, -120, 1, sphere, 1, 1},      // beside it, off the silhouette
        {0, 0, -120, 1, none, 1, 1},         // no sphere
        {0, 0, 50, 1, sphere, 1, 1},         // behind the eye, the sphere in front: not in the way
    };
    for (const auto& c : cases) {
        const float v = billboard_sphere_visibility(identity, c.x, c.y, c.z, c.h, c.s);
        EXPECT_GE(v, c.lo) << c.x << " " << c.z;
        EXPECT_LE(v, c.hi) << c.x << " " << c.z;
    }
    // Sliding behind the limb sideways, the sprite fades in steps no larger than its softness.
    float last = 0;
    for (float x = 0; x <= 16; x += 0.25f) {
        const float v = billboard_sphere_visibility(identity, x * 1.2f, 0, -120, 1, sphere);
        EXPECT_GE(v, last - 1e-6f) << x;
        EXPECT_LE(v - last, 0.3f) << x;
        last = v;
    }
    EXPECT_FLOAT_EQ(last, 1.0f);
}

namespace {

// A texture transparent outside the disc its square encloses (radius 31 of 64 texels),
// coloured across, so any texel out of place shows.
GLuint disc_texture() {
    std::vector<uint8_t> texels(64 * 64 * 4);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const float dx = float(j) - 31.5f, dy = float(i) - 31.5f;
            uint8_t* p = &texels[size_t(i * 64 + j) * 4];
            p[0] = uint8_t(j * 4), p[1] = uint8_t(i * 4), p[2] = uint8_t(255 - j * 2);
            p[3] = dx * dx + dy * dy < 30.0f * 30.0f ? uint8_t(128 + (i + j) % 128) : 0;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    return texture;
}

}  // namespace

// The glow octagon only leaves out the square's transparent corners: single octagons and
// a batch of them give the picture of the quads, blended, under a turned modelview.
TEST(Billboard, GlowOctagonsDrawWhatTheQuadsDraw) {
    ASSERT_TRUE(gl_test_context());
    float m[16];
    rotated_view(m);
    const GLuint texture = disc_texture();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    struct Sprite { float x, y, z, h, r, g, b, a; };
    std::vector<Sprite> list;
    for (int i = 0; i < 60; ++i)
        list.push_back({float(i % 11) * 1.3f - 6.5f, float(i % 7) * 1.5f - 4.5f, float(i % 5) * 0.3f,
                        0.5f + float(i % 4) * 0.6f, 1.0f, float(i % 3) * 0.4f + 0.2f, 1.0f - float(i % 4) * 0.2f,
                        0.4f + float(i % 3) * 0.3f});
    for (const Sprite& s : list) draw_billboard_quad(m, s.x, s.y, s.z, s.h, s.r, s.g, s.b, s.a);
    const std::vector<uint8_t> quads = gl_read_rgba();

    glClear(GL_COLOR_BUFFER_BIT);
    for (const Sprite& s : list) draw_glow_sprite(m, s.x, s.y, s.z, s.h, s.r, s.g, s.b, s.a);
    const std::vector<uint8_t> octagons = gl_read_rgba();

    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<BillboardCorner> corners(list.size() * 8);
    for (size_t i = 0; i < list.size(); ++i) {
        const Sprite& s = list[i];
        glow_corners(m, s.x, s.y, s.z, s.h, s.r, s.g, s.b, s.a, &corners[i * 8]);
    }
    draw_glow_batch(corners.data(), int(list.size()));
    const std::vector<uint8_t> batched = gl_read_rgba();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDeleteTextures(1, &texture);

    int covered = 0;
    for (size_t i = 0; i < quads.size(); i += 4) covered += quads[i] ? 1 : 0;
    EXPECT_GT(covered, 20000);
    // The octagon's triangles interpolate the same plane as the quad's: they differ by
    // rounding at most, in few pixels (a lost or misplaced texel would differ widely).
    for (const std::vector<uint8_t>* drawn : {&octagons, &batched}) {
        int differ = 0, worst = 0;
        for (size_t i = 0; i < quads.size(); ++i) {
            const int d = std::abs(int(quads[i]) - int((*drawn)[i]));
            differ += d ? 1 : 0;
            worst = std::max(worst, d);
        }
        EXPECT_LE(worst, 1) << (drawn == &octagons ? "single" : "batched");
        EXPECT_LT(differ, 2000) << (drawn == &octagons ? "single" : "batched");
    }
    GLint array_on = 1;
    glGetIntegerv(GL_VERTEX_ARRAY, &array_on);
    EXPECT_EQ(array_on, 0);
}

// The pixel width: 2h eye units at eye depth d under a perspective take 2h p0 / d of
// the normalised width; a centre at or behind the eye reports "as wide as it gets".
TEST(Billboard, PixelWidthFollowsThePerspective) {
    ASSERT_TRUE(gl_test_context());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(90.0, 4.0 / 3.0, 1.0, 100.0);
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // 90 degrees vertical at 4:3: p0 = 0.75; 2 units wide at depth 10 -> 0.15 x 320 = 48 px.
    EXPECT_NEAR(billboard_pixel_width(identity, p, 640.0f, 0, 0, -10, 1), 48.0f, 0.01f);
    const float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    EXPECT_NEAR(billboard_pixel_width(scaled, p, 640.0f, 0, 0, -5, 0.5f), 48.0f, 0.01f);
    EXPECT_GT(billboard_pixel_width(identity, p, 640.0f, 0, 0, 3, 1), 1e20f);
}
