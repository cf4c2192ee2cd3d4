// Images of any size as power-of-two textures, cut along the binary digits of
// each side, so that nothing is scaled, padded or copied on the CPU.
#include <cstdlib>
#include <vector>

#include "gfx/gfx.h"

// Cuts an image into a grid with one column per set bit of its width and one row per set bit of
// its height, largest first: 640 x 480 gives columns of 512 and 128 and rows of 256, 128, 64 and
// 32, eight textures. Uploading creates the texture names; drawing and re-uploading work on those
// names afterwards. Each recomputes the grid and finds a tile at column + row * columns, so all
// three must be given the same width and height.
unsigned bit_count(uint32_t value) {
    unsigned count = 0;
    for (; value; value &= value - 1) ++count;
    return count;
}

// n counts from 0 at the top: for 640, n = 0 gives 512 and n = 1 gives 128.
uint32_t nth_largest_bit(uint32_t value, unsigned n) {
    for (uint32_t bit = 0x80000000u; bit; bit >>= 1) {
        if (!(value & bit)) continue;
        if (n == 0) return bit;
        --n;
    }
    return 0x80000000u;
}

uint32_t tile_offset(uint32_t value, unsigned n) {
    // One past the last tile is the image's far edge, which lets drawing take tile n + 1's offset
    // as tile n's end.
    if (n >= bit_count(value)) return value;
    // The mask keeps the bits above the nth, whose sum is where the tile starts: for 480 and n = 2
    // the bit is 64, leaving 256 + 128 = 384.
    return value & (0u - 2u * nth_largest_bit(value, n));
}

int bytes_per_pixel(GLenum format) {
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE: return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_RGB: return 3;
        case GL_RGBA: return 4;
        default: return 0;
    }
}

// The returned array comes from malloc and passes to the caller; null means that allocation
// failed.
GLuint* upload_image_tiles(const uint8_t* pixels, uint32_t width, uint32_t height, GLenum format) {
    const unsigned columns = bit_count(width), rows = bit_count(height);
    auto* tiles = static_cast<GLuint*>(std::malloc(sizeof(GLuint) * columns * rows));
    if (!tiles) return nullptr;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glGenTextures(GLsizei(columns * rows), tiles);
    // Rows are stepped by the whole image's width, so a tile is read straight out of the full
    // picture.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(width));
    // Three-byte pixels can give rows that are no multiple of GL's default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const size_t pixel_bytes = size_t(bytes_per_pixel(format));
    for (unsigned i = 0; i < rows; ++i) {
        for (unsigned j = 0; j < columns; ++j) {
            glBindTexture(GL_TEXTURE_2D, tiles[j + i * columns]);
            set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
            glGetError();
            // Index of the tile's first pixel: in 640 x 480, row 1 and column 1 start at 640 * 256
            // + 512 = 164352.
            const size_t first = size_t(width) * tile_offset(height, i) + tile_offset(width, j);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(nth_largest_bit(width, j)),
                         GLsizei(nth_largest_bit(height, i)), 0, format, GL_UNSIGNED_BYTE,
                         pixels + first * pixel_bytes);
        }
    }
    glPopClientAttrib();
    return tiles;
}

// Vertices are in image pixels, so the caller's matrices decide place and size. The state set here
// and the last tile's binding stay in force on return.
int draw_image_tiles(const GLuint* tiles, uint32_t width, uint32_t height) {
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_3D);
    glEnable(GL_TEXTURE_2D);
    const unsigned columns = bit_count(width), rows = bit_count(height);
    if (rows == 0) return 0;
    for (unsigned i = 0; i < rows; ++i) {
        const GLint top = GLint(tile_offset(height, i)), bottom = GLint(tile_offset(height, i + 1));
        for (unsigned j = 0; j < columns; ++j) {
            const GLint left = GLint(tile_offset(width, j)), right = GLint(tile_offset(width, j + 1));
            glBindTexture(GL_TEXTURE_2D, tiles[j + i * columns]);
            glBegin(GL_QUADS);
            glTexCoord2i(0, 0);
            glVertex2i(left, top);
            glTexCoord2i(1, 0);
            glVertex2i(right, top);
            glTexCoord2i(1, 1);
            glVertex2i(right, bottom);
            glTexCoord2i(0, 1);
            glVertex2i(left, bottom);
            glEnd();
        }
    }
    return int(rows);
}

// The names stay the same and only their storage is replaced, so holders of the array need no
// update. Drawing is unaffected by zoom because its texture coordinates run from 0 to 1.
void reupload_image_tiles(const GLuint* tiles, const uint8_t* pixels, uint32_t width, uint32_t height, GLenum format,
                          int zoom, GLint mag_filter) {
    const unsigned columns = bit_count(width), rows = bit_count(height);
    const size_t pixel_bytes = size_t(bytes_per_pixel(format));
    const uint32_t k = uint32_t(zoom < 1 ? 1 : zoom);
    std::vector<uint8_t> block;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The block holds one tile tightly packed, unlike the first upload's source.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (unsigned i = 0; i < rows; ++i) {
        for (unsigned j = 0; j < columns; ++j) {
            const uint32_t tw = nth_largest_bit(width, j), th = nth_largest_bit(height, i);
            const uint32_t x0 = tile_offset(width, j), y0 = tile_offset(height, i);
            // Each source pixel a k x k block, rows top first as the first upload has them.
            block.resize(size_t(tw) * k * th * k * pixel_bytes);
            uint8_t* out = block.data();
            for (uint32_t y = 0; y < th * k; ++y) {
                // Dividing by k repeats each source row k times: with k = 2, y = 4 and y = 5 both
                // read tile row 2.
                const uint8_t* row = pixels + (size_t(y0 + y / k) * width + x0) * pixel_bytes;
                for (uint32_t x = 0; x < tw * k; ++x, out += pixel_bytes)
                    for (size_t b = 0; b < pixel_bytes; ++b) out[b] = row[(x / k) * pixel_bytes + b];
            }
            glBindTexture(GL_TEXTURE_2D, tiles[j + i * columns]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(tw * k), GLsizei(th * k), 0, format, GL_UNSIGNED_BYTE,
                         block.data());
            // Wrapping and the minifying filter belong to the texture object and remain as the
            // first upload set them.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
        }
    }
    glPopClientAttrib();
}
