// The fifteen screen pictures, uploaded once as tile sets and drawn by row.
#include "assets/assets.h"
#include "gfx/gfx.h"

namespace {

// Row i shows raw image 12 + i; the all-zero record ends the table.
ScreenImage screen_images[screen_image_count + 1] = {
    {nullptr, 640, 480, GL_RGBA},  {nullptr, 640, 480, GL_RGB},   {nullptr, 128, 128, GL_RGBA},
    {nullptr, 256, 256, GL_RGBA},  {nullptr, 256, 256, GL_RGBA},  {nullptr, 256, 256, GL_RGBA},
    {nullptr, 320, 365, GL_RGBA},  {nullptr, 320, 365, GL_RGBA},  {nullptr, 320, 365, GL_RGBA},
    {nullptr, 528, 290, GL_RGBA},  {nullptr, 640, 480, GL_RGBA},  {nullptr, 640, 480, GL_RGBA},
    {nullptr, 640, 480, GL_RGB},   {nullptr, 1024, 512, GL_RGB},  {nullptr, 640, 480, GL_RGBA},
    {nullptr, 0, 0, 0},
};
const int first_raw_image = 12;
// The zoom and magnification the tiles hold now (as init_screen_images uploads them).
int uploaded_zoom = 1;
GLint uploaded_filter = GL_NEAREST;

}  // namespace

int init_screen_images() {
    for (int i = 0; screen_images[i].format != 0; ++i) {
        ScreenImage& row = screen_images[i];
        row.tiles = upload_image_tiles(raw_image(first_raw_image + i), row.width, row.height, row.format);
        if (!row.tiles) return 0;
    }
    return 1;
}

int draw_screen_image(int row) {
    const ScreenImage& image = screen_images[row];
    return draw_image_tiles(image.tiles, image.width, image.height);
}

const GLuint* screen_image_tiles(int row) { return screen_images[row].tiles; }

const ScreenImage& screen_image(int row) { return screen_images[row]; }

void match_screen_images_to_scale() {
    const int zoom = texture_zoom();
    const GLint filter = texture_mag_filter();
    if (zoom == uploaded_zoom && filter == uploaded_filter) return;
    if (!screen_images[0].tiles) return;   // not loaded yet
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (int i = 0; screen_images[i].format != 0; ++i) {
        const ScreenImage& row = screen_images[i];
        if (!row.tiles) break;
        reupload_image_tiles(row.tiles, raw_image(first_raw_image + i), row.width, row.height, row.format, zoom,
                             filter);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    uploaded_zoom = zoom;
    uploaded_filter = filter;
}
