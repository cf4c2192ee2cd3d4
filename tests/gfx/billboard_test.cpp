// The billboard quad faces the camera whatever the modelview's rotation.
#include <gtest/gtest.h>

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

}  // namespace
