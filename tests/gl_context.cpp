/*
 * Opens one 640 x 480 context on first use and reads its back buffer, turning OpenGL's bottom-up
 * rows into top-down ones. A test needs gl_test_context to return true before it calls either
 * reader.
 */
#include "tests/gl_context.h"

#include <GL/gl.h>

#include <algorithm>

#include "platform/platform.h"

bool gl_test_context() {
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state == 0) {
        platform_set_headless(true);
        state = platform_open_window(640, 480, false, "gl test") ? 1 : -1;
    }
    return state == 1;
}

std::vector<uint8_t> gl_read_rgba() {
    std::vector<uint8_t> bottom_up(640 * 480 * 4), top_down(640 * 480 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    for (int y = 0; y < 480; ++y)
        std::copy_n(bottom_up.data() + (479 - y) * 640 * 4, 640 * 4, top_down.data() + y * 640 * 4);
    return top_down;
}

Rgba gl_pixel(int x, int y) {
    uint8_t p[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row y from the top is OpenGL's row 479 - y, so y 0 reads row 479.
    glReadPixels(x, 479 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}
