// The headless context the GL tests stand on: it exists, clears and reads back.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "tests/gl_context.h"

TEST(GlContext, ClearsAndReadsBack) {
    ASSERT_TRUE(gl_test_context());
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);  // top-left 10 x 10 square in screen coordinates
    glVertex2f(0, 0);
    glVertex2f(10, 0);
    glVertex2f(10, 10);
    glVertex2f(0, 10);
    glEnd();
    const Rgba inside = gl_pixel(5, 5), outside = gl_pixel(320, 240);
    EXPECT_EQ(inside.g, 255);
    EXPECT_EQ(inside.r, 0);
    EXPECT_EQ(outside.r, 255);
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_GE(depth, 16);
}
