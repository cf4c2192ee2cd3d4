// Clipping boxes for the picture layers: the part of a picture that can change the
// screen. Drawing outside it would blend fully transparent texels (or draw under an
// opaque picture), which leaves every pixel as it was, so the scissor box only
// saves the rasteriser's work. The same holds for single texels of alpha 0 under
// (source alpha, one minus source alpha) blending: the alpha test skips them.
#include <GL/gl.h>

#include <cmath>

#include "scenes/scenes.h"

namespace {

bool clipping_on = true;

}  // namespace

PixelBox alpha_box(const uint8_t* rgba, int width, int height, int low, int high) {
    PixelBox box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int a = rgba[(y * width + x) * 4 + 3];
            if (a < low || a > high) continue;
            if (x < box.x0) box.x0 = x;
            if (y < box.y0) box.y0 = y;
            if (x + 1 > box.x1) box.x1 = x + 1;
            if (y + 1 > box.y1) box.y1 = y + 1;
        }
    return box;
}

void set_picture_clipping(bool on) { clipping_on = on; }

void scissor_to_box(PixelBox box, float dx, float dy) {
    if (!clipping_on) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float sx = float(viewport[2]) / float(screen_width), sy = float(viewport[3]) / float(screen_height);
    // One unit of margin on every side covers the rounding of a moved picture.
    const int left = int(std::floor((float(box.x0) + dx - 1) * sx));
    const int right = int(std::ceil((float(box.x1) + dx + 1) * sx));
    const int top = int(std::floor((float(box.y0) + dy - 1) * sy));
    const int bottom = int(std::ceil((float(box.y1) + dy + 1) * sy));
    glEnable(GL_SCISSOR_TEST);
    if (box.x0 >= box.x1 || box.y0 >= box.y1 || right <= left || bottom <= top) {
        glScissor(viewport[0], viewport[1], 0, 0);  // nothing of the picture can show
        return;
    }
    glScissor(viewport[0] + left, viewport[1] + viewport[3] - bottom, right - left, bottom - top);
}

void end_scissor() { glDisable(GL_SCISSOR_TEST); }

void skip_clear_texels() {
    if (!clipping_on) return;
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_ALPHA_TEST);
}
