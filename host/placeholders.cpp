// Stand-ins for scene layers and loader steps that are not built yet. They draw
// nothing but a labelled colour band and draw no random numbers, so they leave
// the shared sequence as it is.
#include <GL/gl.h>

#include "host/layers.h"
#include "host/show.h"

namespace {

void rect(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

}  // namespace

void draw_placeholder(unsigned id, int time_ms) {
    glPushAttrib(0x000FFFFF);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A hue per layer, a band per layer so that stacked layers stay apart.
    const float r = float((id * 97) % 255) / 255.0f, g = float((id * 57 + 80) % 255) / 255.0f,
                b = float((id * 31 + 160) % 255) / 255.0f;
    const float y = 16.0f + float(id % 8) * 56.0f;
    glColor3f(r * 0.6f, g * 0.6f, b * 0.6f);
    rect(16, y, 624, y + 48);
    // Layer index in binary (5 bits), then one tally per scene number, then a
    // marker moving with time so that motion shows.
    for (int bit = 0; bit < 5; ++bit) {
        if ((id >> (4 - bit)) & 1) glColor3f(1, 1, 1); else glColor3f(0.2f, 0.2f, 0.2f);
        rect(24.0f + float(bit) * 14.0f, y + 8, 34.0f + float(bit) * 14.0f, y + 40);
    }
    glColor3f(1, 1, 0.3f);
    const int scene = current_scene_index();
    for (int k = 0; k < scene; ++k) rect(110.0f + float(k) * 12.0f, y + 16, 118.0f + float(k) * 12.0f, y + 32);
    glColor3f(r, g, b);
    const float x = 16.0f + float((time_ms / 4) % 600);
    rect(x, y + 42, x + 8, y + 48);
    glPopAttrib();
}

int placeholder_step() { return 1; }
