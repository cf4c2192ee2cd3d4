// The mail reader's two screenshots (640 x 384 each), shown as four textures of
// power-of-two sizes placed texel for texel on the screen.
#include <GL/gl.h>
#include <GL/glu.h>

#include "assets/assets.h"
#include "gfx/gfx.h"
#include "scenes/scenes.h"

namespace {

struct PanelPlace { int width, height, x, y; };  // pixels; top-left corner on the 640 x 480 screen
constexpr PanelPlace panel_places[4] = {
    {512, 256, 0, 40}, {128, 256, 512, 40}, {512, 128, 0, 296}, {128, 128, 512, 296},
};

GLuint panel_textures[8];   // set 0 = message list (raw 1..4), set 1 = opened message (raw 5..8)
int current_set = 0;        // 0 until the first frame past order 15, then 1 for good

void draw_panel_set(int set) {
    begin_screen_2d();
    glShadeModel(GL_FLAT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    for (int k = 0; k < 4; ++k) {
        const PanelPlace& p = panel_places[k];
        const float x0 = float(p.x), y0 = float(p.y), x1 = float(p.x + p.width), y1 = float(p.y + p.height);
        glBindTexture(GL_TEXTURE_2D, panel_textures[set * 4 + k]);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(x0, y0);
        glTexCoord2f(1, 0);
        glVertex2f(x1, y0);
        glTexCoord2f(1, 1);
        glVertex2f(x1, y1);
        glTexCoord2f(0, 1);
        glVertex2f(x0, y1);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

}  // namespace

int init_screenshot_textures() {
    glGenTextures(8, panel_textures);
    glEnable(GL_TEXTURE_2D);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // tightly packed RGB rows
    for (int k = 0; k < 8; ++k) {
        const PanelPlace& p = panel_places[k % 4];
        glBindTexture(GL_TEXTURE_2D, panel_textures[k]);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, p.width, p.height, GL_RGB, GL_UNSIGNED_BYTE, raw_image(1 + k));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Nearest in both directions: texels map one to one, the mip levels are never sampled.
        set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    }
    glPopClientAttrib();
    glDisable(GL_TEXTURE_2D);
    // Draws the panels once into the back buffer (cleared before the loading frame
    // shows) so that the driver builds its code for their state while loading.
    draw_panel_set(0);
    glFinish();
    return 1;
}

int draw_screenshot_panels(int order, int, int, int, int) {
    if (order > 15) current_set = 1;
    draw_panel_set(current_set);
    return 0;
}
