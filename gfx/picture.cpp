// The picture rectangle: the show's 4:3 picture, screen_width x screen_height screen
// units, placed at any pixel size in the middle of the drawable. Layers draw into the
// viewport it sets; clears stay inside it and the bars around it are black.
#include <cmath>

#include "gfx/gfx.h"

namespace {

PixelRect picture{0, 0, screen_width, screen_height};
int drawable_width = screen_width, drawable_height = screen_height;

}  // namespace

PixelRect fit_picture(int width, int height) {
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    // The largest 4:3 rectangle that fits, centred; a side that does not divide
    // exactly is rounded to the nearest pixel.
    int w = width, h = height;
    if (int64_t(width) * screen_height > int64_t(height) * screen_width)
        w = int((int64_t(height) * screen_width + screen_height / 2) / screen_height);
    else
        h = int((int64_t(width) * screen_height + screen_width / 2) / screen_width);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

void place_picture(int width, int height) {
    drawable_width = width;
    drawable_height = height;
    picture = fit_picture(width, height);
    if (picture.width <= 0) return;
    glViewport(picture.x, picture.y, picture.width, picture.height);
    if (picture.width == width && picture.height == height) return;
    // Black bars: the strips either side (or above and below) of the picture.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (picture.width < width) {
        glScissor(0, 0, picture.x, height);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(picture.x + picture.width, 0, width - picture.x - picture.width, height);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        glScissor(0, 0, width, picture.y);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, picture.y + picture.height, width, height - picture.y - picture.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glPopAttrib();
}

PixelRect picture_rect() { return picture; }

float picture_scale() { return float(picture.width) / float(screen_width); }

int picture_zoom() {
    const int whole = int(std::floor(picture_scale() + 1e-4f));
    return whole < 1 ? 1 : whole;
}

bool picture_zoom_exact() { return std::fabs(picture_scale() - float(picture_zoom())) < 1e-4f; }

void clear_picture(GLbitfield mask) {
    if (picture.x == 0 && picture.y == 0 && picture.width == drawable_width && picture.height == drawable_height) {
        glClear(mask);
        return;
    }
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(picture.x, picture.y, picture.width, picture.height);
    glClear(mask);
    glPopAttrib();
}

void set_line_width(float width) { glLineWidth(width * picture_scale()); }

int texture_zoom() {
    if (picture_zoom_exact()) return 1;
    return picture_zoom() >= 2 ? 2 : 1;
}

GLint texture_mag_filter() { return picture_zoom_exact() ? GL_NEAREST : GL_LINEAR; }
