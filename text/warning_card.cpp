// The photosensitivity warning card: what flashes in the default show and how to
// watch the calmer one, in terminal green on black, centred.
#include <GL/gl.h>

#include <cstring>
#include <iterator>

#include "core/types.h"
#include "gfx/gfx.h"
#include "text/text.h"

namespace {

// The card's lines (the terminal and the card print the same sentences).
const char* const lines[] = {
    "PHOTOSENSITIVITY WARNING",
    "This show has fast flashing patterns that can trigger seizures in",
    "people with photosensitive epilepsy: the ring tunnel, the sliding",
    "launcher, the rocket silo, the spinning ornaments and the streaming",
    "snowfields.",
    "For a calmer show, below the flash threshold everywhere, run",
    "xmasdemo --gentle",
    "Press any key or click to go on. Escape ends the show.",
    nullptr,
};

struct CardLine { float top; float scale; };
// Screen units: the title at twice the size, the paragraphs 28 apart.
constexpr CardLine layout[] = {
    {140, 2}, {184, 1}, {198, 1}, {212, 1}, {226, 1}, {254, 1}, {276, 2}, {324, 1},
};
static_assert(std::size(layout) == std::size(lines) - 1);

constexpr TextColour dim_green{0, 200, 0, 255};   // the paragraphs; the title and the command full green

}  // namespace

const char* const* flash_warning_lines() { return lines; }

void draw_flash_warning_card() {
    if (glyph_texture('A') < 0) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, screen_width, screen_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glClearColor(0, 0, 0, 1);
    clear_picture(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (size_t i = 0; lines[i]; ++i) {
        const float scale = layout[i].scale;
        const float width = (9.0f * float(std::strlen(lines[i])) - 1.0f) * scale;
        draw_text(float(int((float(screen_width) - width) / 2)), layout[i].top, scale > 1 ? terminal_green : dim_green, lines[i],
                  scale, 0);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
