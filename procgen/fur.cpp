// The rotational fur filter and the alpha-weighted mip chain, on packed 32-bit
// pixels (red in the low byte, alpha in the high byte) in unsigned arithmetic.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "procgen/procgen.h"

namespace {

// Softens a picture by repeatedly averaging it with rotated copies of itself, then uploads it as a
// mip chain whose colours are weighted by alpha. The fur path alternates a bilinear rotation into
// a scratch buffer with a blend back into the image, doubling the angle each pass. The upload path
// works on a private copy, sends one level, halves it in place and repeats. Both rest on the same
// two-pixel blend, and rows are found by a stride in bytes, which stays the same while a picture
// shrinks.
uint32_t* row_at(uint32_t* image, int stride, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(image) + size_t(stride) * size_t(y));
}

const uint32_t* row_at(const uint32_t* image, int stride, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image) + size_t(stride) * size_t(y));
}

// Fraction (0 .. 255) and integer part of a coordinate, from round-to-nearest-even
// conversions: base equals floor(v) except exactly at halves.
void split_coordinate(float v, uint32_t& fraction, int& base) {
    // For v = 2.75, scaled is 704, so fraction is 192; v rounds to 3 and the correction brings
    // base back to 2. For v = -0.25, fraction is also 192 and base is -1, so base + fraction / 256
    // still gives v.
    const float scaled = 256.0f * v;
    fraction = uint32_t(std::lrintf(scaled)) & 255u;
    base = int(std::lrintf(v)) - (fraction >= 128 ? 1 : 0);
}

int clamp_index(int v, int last) { return v < 0 ? 0 : v > last ? last : v; }

// Weighted sum of two pixels, weights w0 + w1 = 257: two channels per multiply,
// each lane stays below 65536 so no channel reaches its neighbour.
uint32_t mix(uint32_t p0, uint32_t p1, uint32_t w0, uint32_t w1) {
    // Weights that sum to 257 keep flat areas exact: a channel c in both pixels gives 257 * c >> 8
    // = c, so 255 stays 255.
    const uint32_t red_blue = (((p0 & 0x00FF00FFu) * w0 + (p1 & 0x00FF00FFu) * w1) >> 8) & 0x00FF00FFu;
    const uint32_t green_alpha = ((((p0 >> 8) & 0x00FF00FFu) * w0 + ((p1 >> 8) & 0x00FF00FFu) * w1) >> 8) & 0x00FF00FFu;
    return red_blue | (green_alpha << 8);
}

uint32_t sample(const uint32_t* src, int width, int height, int stride, float x, float y) {
    uint32_t fx, fy;
    int x0, y0;
    split_coordinate(x, fx, x0);
    split_coordinate(y, fy, y0);
    // Each neighbour is clamped by itself, so a coordinate outside the picture reads the edge
    // pixels, never memory beyond them.
    const int xa = clamp_index(x0, width - 1), xb = clamp_index(x0 + 1, width - 1);
    const int ya = clamp_index(y0, height - 1), yb = clamp_index(y0 + 1, height - 1);
    const uint32_t* upper = row_at(src, stride, ya);
    const uint32_t* lower = row_at(src, stride, yb);
    const uint32_t top = mix(upper[xa], upper[xb], 256 - fx, fx + 1);
    const uint32_t bottom = mix(lower[xa], lower[xb], 256 - fx, fx + 1);
    return mix(top, bottom, 256 - fy, fy + 1);
}

}  // namespace

// Averages alpha, rounding up, and weights each colour by its pixel's alpha + 1, so transparent
// pixels barely tint opaque ones. Red 200 at alpha 255 with red 100 at alpha 0 gives k = 255 and
// (51200 + 100) * 255 >> 16 = 199, with alpha 128. The added 1 keeps the divisor above zero when
// both are transparent.
uint32_t blend_pixels(uint32_t p, uint32_t q) {
    const uint32_t a = p >> 24, b = q >> 24;
    const uint32_t wp = a + 1, wq = b + 1, k = 65536u / (a + b + 2);
    uint32_t result = ((a + b + 1) >> 1) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (((p >> shift) & 255u) * wp + ((q >> shift) & 255u) * wq) * k >> 16;
        result |= (c & 255u) << shift;
    }
    return result;
}

// dst may be the same image as a or b, since each pixel is read before it is written.
void blend_images(uint32_t* dst, const uint32_t* a, const uint32_t* b, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        uint32_t* d = row_at(dst, stride, y);
        const uint32_t* pa = row_at(a, stride, y);
        const uint32_t* pb = row_at(b, stride, y);
        for (int x = 0; x < width; ++x) d[x] = blend_pixels(pa[x], pb[x]);
    }
}

// Works in place: row r is made from rows 2r and 2r + 1, which no earlier step has overwritten.
void halve_rows(uint32_t* image, int width, int height, int stride) {
    for (int r = 0; r < height / 2; ++r) {
        uint32_t* out = row_at(image, stride, r);
        const uint32_t* upper = row_at(image, stride, 2 * r);
        const uint32_t* lower = row_at(image, stride, 2 * r + 1);
        for (int x = 0; x < width; ++x) out[x] = blend_pixels(upper[x], lower[x]);
    }
}

void halve_columns(uint32_t* image, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        uint32_t* row = row_at(image, stride, y);
        for (int n = 0; n < width / 2; ++n) row[n] = blend_pixels(row[2 * n], row[2 * n + 1]);
    }
}

// For each target pixel, finds the source point by turning its offset from (cx, cy). src and dst
// must be separate buffers, because a sample may read any row. The start point is computed afresh
// per row, so rounding from the repeated additions builds up only along one row.
void rotate_image(uint32_t* dst, const uint32_t* src, int width, int height, int stride, float cx, float cy,
                  float angle) {
    const float h = float(std::cos(-double(angle)));
    const float g = float(std::sin(-double(angle)));
    for (int i = 0; i < height; ++i) {
        const float fi = float(i);
        float x = cx - h * cx + g * cy - g * fi;
        float y = cy - g * cx - h * cy + h * fi;
        uint32_t* out = row_at(dst, stride, i);
        for (int j = 0; j < width; ++j) {
            out[j] = sample(src, width, height, stride, x, y);
            x += h;
            y += g;
        }
    }
}

// Three passes from angle a use a, 2a and 4a, which blends eight rotations, 0 to 7a, for three
// rotations' work. Returns the angle after its last doubling, here 8a, or NaN with the image
// untouched when memory runs out. The image height must not be zero.
float fluff_image(HeadedImage& image, int passes, float angle) {
    auto* scratch = static_cast<uint32_t*>(std::malloc(image.byte_size));
    if (!scratch) return std::numeric_limits<float>::quiet_NaN();
    auto* pixels = reinterpret_cast<uint32_t*>(image.pixels);
    const int width = int(image.width), height = int(image.height);
    const int stride = int(image.byte_size / image.height);
    for (int pass = 0; pass < passes; ++pass) {
        rotate_image(scratch, pixels, width, height, stride, float(width) * 0.5f, float(height) * 0.5f, angle);
        blend_images(pixels, pixels, scratch, width, height, stride);
        angle *= 2.0f;
    }
    std::free(scratch);
    return angle;
}

int upload_filtered_mipmaps(GLuint texture, const HeadedImage& image) {
    const uint32_t stride = image.byte_size / image.height;
    if (stride & 1u) return 0;
    // Drops an error left by earlier calls, which the final check would otherwise take for a
    // failed upload.
    glGetError();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Smaller levels keep the full-size row spacing, so GL must be told the row length in pixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(stride / 4));
    auto* copy = static_cast<uint32_t*>(std::malloc(image.byte_size));
    if (!copy) {
        glPopClientAttrib();
        return 0;
    }
    std::memcpy(copy, image.pixels, image.byte_size);
    // The longer side sets the level count: 256 x 64 gives levels 0 to 8, with the height staying
    // at 1 from level 6 on.
    const uint32_t largest = image.width > image.height ? image.width : image.height;
    int last_level = 0;
    while ((largest >> (last_level + 1)) != 0) ++last_level;  // floor(log2(largest))
    int w = int(image.width), h = int(image.height);
    for (int level = 0; level <= last_level; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, copy);
        if (h > 1) {
            halve_rows(copy, w, h, int(stride));
            h = (h + 1) / 2;
        }
        if (w > 1) {
            halve_columns(copy, w, h, int(stride));
            w = (w + 1) / 2;
        }
    }
    std::free(copy);
    glPopClientAttrib();
    return glGetError() == GL_NO_ERROR ? 1 : 0;
}
