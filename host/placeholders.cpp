// Stand-ins for scene layers and loader steps that are not built yet. They draw
// nothing but a colour band labelled with the layer's name and the scene number,
// and draw no random numbers, so they leave the shared sequence as it is.
#include <GL/gl.h>

#include <cstdio>

#include "gfx/gfx.h"
#include "host/layers.h"
#include "host/show.h"
#include "text/text.h"

namespace {

void rect(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// The band and its moving marker; returns the band's top.
float draw_band(unsigned id, int time_ms) {
    begin_screen_2d(640, 480);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    // A hue per layer, a band per layer so that stacked layers stay apart.
    const float r = float((id * 97) % 255) / 255.0f, g = float((id * 57 + 80) % 255) / 255.0f,
                b = float((id * 31 + 160) % 255) / 255.0f;
    const float y = 16.0f + float(id % 8) * 56.0f;
    glColor3f(r * 0.6f, g * 0.6f, b * 0.6f);
    rect(16, y, 624, y + 48);
    // A marker moving with time so that motion shows.
    glColor3f(r, g, b);
    const float x = 16.0f + float((time_ms / 4) % 600);
    rect(x, y + 42, x + 8, y + 48);
    glPopAttrib();
    return y;
}

}  // namespace

void draw_placeholder(unsigned id, int time_ms) {
    const float y = draw_band(id, time_ms);
    // The layer's name and the scene number in white.
    char label[96];
    snprintf(label, sizeof label, "placeholder: %s (scene %d)", layer_id_name(id), current_scene_index());
    draw_text(28, y + 20, TextColour{255, 255, 255, 255}, label, 1.0f, 0);
}

int placeholder_step() {
    // Draws one band into the back buffer, which the loading frame clears, so that the
    // driver builds the bands' code while loading; the labels' text is warmed by its own step.
    draw_band(0, 0);
    glFinish();
    return 1;
}
