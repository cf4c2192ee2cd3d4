// Frame read-back, the same on every platform: the context's back buffer.
#include "platform/platform.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

void platform_read_frame(uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> rows(size_t(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    const size_t stride = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + size_t(height - 1 - y) * stride, stride, rgb + size_t(y) * stride);
}
