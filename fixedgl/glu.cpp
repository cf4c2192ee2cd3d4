// GLU on top of the layer: quadrics drawn through the layer's own immediate
// mode (so a display list being compiled records them) and mipmap chains built
// on the CPU and uploaded level by level.
//
// Quadric geometry follows GLU's definitions: angles run from +y towards +x
// (x = r sin a, y = r cos a), slices are walked in increasing angle and stacks
// or loops from the start of the shape; GLU_INSIDE turns the normals round and
// reverses every strip's and fan's vertex order, so the front faces look in.
#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fixedgl/enums_gl1.h"
#include "fixedgl/fixedgl.h"
#include "fixedgl/state.h"
#include "fixedgl/textures.h"

// What glu.h calls a quadric: the drawing options GLU keeps per object.
struct GLUquadric {
    GLenum normals = GLU_SMOOTH;
    GLenum orientation = GLU_OUTSIDE;
    GLenum draw_style = GLU_FILL;
    bool texture = false;
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxSlices = 239;  // GLU caps slices and stacks at its cache size less one

// sin and cos of the angle of each slice boundary 0..slices; the last one repeats the first
// so a closed shape meets itself exactly.
struct Ring {
    std::vector<float> sin, cos;
};
Ring ring(int slices, double start = 0, double sweep = 2 * kPi) {
    Ring r;
    for (int i = 0; i <= slices; ++i) {
        const float angle = float(start + sweep * i / slices);
        r.sin.push_back(std::sin(angle));
        r.cos.push_back(std::cos(angle));
    }
    if (std::abs(sweep - 2 * kPi) < 1e-9) {
        r.sin[size_t(slices)] = r.sin[0];
        r.cos[size_t(slices)] = r.cos[0];
    }
    return r;
}

bool inside(const GLUquadric* q) { return q->orientation == GLU_INSIDE; }

}  // namespace

GLUquadric* fglu_new_quadric() { return new GLUquadric{}; }
void fglu_delete_quadric(GLUquadric* quadric) { delete quadric; }
void fglu_quadric_orientation(GLUquadric* quadric, GLenum orientation) {
    if (quadric && (orientation == GLU_OUTSIDE || orientation == GLU_INSIDE)) quadric->orientation = orientation;
}
void fglu_quadric_draw_style(GLUquadric* quadric, GLenum style) {
    if (quadric) quadric->draw_style = style;
}
void fglu_quadric_normals(GLUquadric* quadric, GLenum normals) {
    if (quadric) quadric->normals = normals;
}
void fglu_quadric_texture(GLUquadric* quadric, GLboolean texture) {
    if (quadric) quadric->texture = texture != GL_FALSE;
}

// Stacks of quad strips from z = 0 (base) to z = height (top); texture s runs
// 1 .. 0 with the angle, t 0 .. 1 with z.
void fglu_cylinder(GLUquadric* q, GLdouble base, GLdouble top, GLdouble height, GLint slices, GLint stacks) {
    if (!q) return;  // no quadric, nothing drawn
    if (slices < 2 || stacks < 1 || base < 0 || top < 0 || height < 0) return fgl_set_error(GL_INVALID_VALUE);
    slices = std::min(slices, kMaxSlices);
    const Ring r = ring(slices);
    const double delta = base - top, length = std::sqrt(delta * delta + height * height);
    if (length == 0) return fgl_set_error(GL_INVALID_VALUE);
    const float flip = inside(q) ? -1.0f : 1.0f;
    // GLU turns only the radial part round for GLU_INSIDE; the slope's z part stays as outside.
    const float nz = float(delta / length), nxy = flip * float(height / length);
    for (int j = 0; j < stacks; ++j) {
        const float z_low = float(j * height / stacks), z_high = float((j + 1) * height / stacks);
        const float r_low = float(base - delta * (float(j) / float(stacks)));
        const float r_high = float(base - delta * (float(j + 1) / float(stacks)));
        fgl_begin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; ++i) {
            const float s = 1 - float(i) / float(slices);
            const float si = r.sin[size_t(i)], co = r.cos[size_t(i)];
            if (q->normals != GLU_NONE) fgl_normal3f(nxy * si, nxy * co, nz);
            for (int end = 0; end < 2; ++end) {
                const bool low = (end == 0) != inside(q);  // outside: low then high
                if (q->texture) fgl_tex_coord2f(s, float(low ? j : j + 1) / float(stacks));
                const float rad = low ? r_low : r_high;
                fgl_vertex3f(rad * si, rad * co, low ? z_low : z_high);
            }
        }
        fgl_end();
    }
}

// Loops of quad strips from the outer edge inwards in the z = 0 plane, normal
// +z (or -z inside); texture coordinates map the outer circle onto the unit
// square. With no hole the innermost loop is a fan about the centre.
void fglu_disk(GLUquadric* q, GLdouble inner, GLdouble outer, GLint slices, GLint loops) {
    if (!q) return;  // no quadric, nothing drawn
    if (slices < 2 || loops < 1 || inner < 0 || outer <= 0 || inner > outer) return fgl_set_error(GL_INVALID_VALUE);
    slices = std::min(slices, kMaxSlices);
    const Ring r = ring(slices);
    const double delta = outer - inner;
    if (q->normals != GLU_NONE) fgl_normal3f(0, 0, inside(q) ? -1.0f : 1.0f);
    auto vertex = [&](float rad, int i) {
        const float si = r.sin[size_t(i)], co = r.cos[size_t(i)];
        if (q->texture) {
            const float tex = rad / float(outer) / 2;
            fgl_tex_coord2f(tex * si + 0.5f, tex * co + 0.5f);
        }
        fgl_vertex3f(rad * si, rad * co, 0);
    };
    int strips = loops;
    if (inner == 0) {
        strips = loops - 1;
        const float rad = float(outer - delta * (float(loops - 1) / float(loops)));
        fgl_begin(GL_TRIANGLE_FAN);
        if (q->texture) fgl_tex_coord2f(0.5f, 0.5f);
        fgl_vertex3f(0, 0, 0);
        for (int k = 0; k <= slices; ++k) vertex(rad, inside(q) ? k : slices - k);
        fgl_end();
    }
    for (int j = 0; j < strips; ++j) {
        const float r_low = float(outer - delta * (float(j) / float(loops)));
        const float r_high = float(outer - delta * (float(j + 1) / float(loops)));
        fgl_begin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; ++i) {
            vertex(inside(q) ? r_high : r_low, i);
            vertex(inside(q) ? r_low : r_high, i);
        }
        fgl_end();
    }
}

// Stacks from the +z pole (stack 0) to the -z pole, slices about z. Without
// texture coordinates the two polar stacks are fans about the poles; with them
// every stack is a quad strip (t runs 1 at +z to 0 at -z, s 1 .. 0 with the angle).
void fglu_sphere(GLUquadric* q, GLdouble radius, GLint slices, GLint stacks) {
    if (!q) return;  // no quadric, nothing drawn
    if (slices < 2 || stacks < 1 || radius < 0) return fgl_set_error(GL_INVALID_VALUE);
    slices = std::min(slices, kMaxSlices);
    stacks = std::min(stacks, kMaxSlices);
    const Ring r = ring(slices);
    const float flip = inside(q) ? -1.0f : 1.0f;
    std::vector<float> ring_radius, ring_z, normal_xy, normal_z;  // per stack boundary 0..stacks
    for (int j = 0; j <= stacks; ++j) {
        const float angle = float(kPi * j / stacks);
        normal_xy.push_back(flip * std::sin(angle));
        normal_z.push_back(flip * std::cos(angle));
        ring_radius.push_back(float(radius) * std::sin(angle));
        ring_z.push_back(float(radius) * std::cos(angle));
    }
    ring_radius.front() = ring_radius.back() = 0;  // the poles are points
    const bool smooth = q->normals != GLU_NONE;
    auto vertex = [&](int j, int i) {
        const float si = r.sin[size_t(i)], co = r.cos[size_t(i)];
        if (smooth) fgl_normal3f(si * normal_xy[size_t(j)], co * normal_xy[size_t(j)], normal_z[size_t(j)]);
        if (q->texture) fgl_tex_coord2f(1 - float(i) / float(slices), 1 - float(j) / float(stacks));
        fgl_vertex3f(ring_radius[size_t(j)] * si, ring_radius[size_t(j)] * co, ring_z[size_t(j)]);
    };
    int first = 0, last = stacks;
    if (!q->texture && stacks >= 2) {
        first = 1;
        last = stacks - 1;
        for (int pole = 0; pole < 2; ++pole) {  // +z, then -z
            const int j = pole == 0 ? 1 : stacks - 1;
            if (smooth) fgl_normal3f(0, 0, (pole == 0 ? 1.0f : -1.0f) * flip);
            fgl_begin(GL_TRIANGLE_FAN);
            fgl_vertex3f(0, 0, pole == 0 ? float(radius) : -float(radius));
            const bool descending = (pole == 0) != inside(q);  // keeps each fan facing out (or in)
            for (int k = 0; k <= slices; ++k) vertex(j, descending ? slices - k : k);
            fgl_end();
        }
    }
    for (int j = first; j < last; ++j) {
        fgl_begin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; ++i) {
            vertex(inside(q) ? j : j + 1, i);
            vertex(inside(q) ? j + 1 : j, i);
        }
        fgl_end();
    }
}

// ---- Mipmaps ---------------------------------------------------------------------------

namespace {

int channels_of(GLenum format) {
    switch (format) {
    case GL_RGBA: return 4;
    case GL_RGB: return 3;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_LUMINANCE: case GL_ALPHA: return 1;
    default: return 0;
    }
}

// The base format GL stores for an internal format the demo passes (component counts
// 1..4 and the unsized and 8-bit sized names), 0 for others.
GLenum base_format(GLint internal) {
    switch (internal) {
    case 1: case GL_LUMINANCE: return GL_LUMINANCE;
    case 2: case GL_LUMINANCE_ALPHA: return GL_LUMINANCE_ALPHA;
    case 3: case GL_RGB: case GL_RGB8: return GL_RGB;
    case 4: case GL_RGBA: case GL_RGBA8: return GL_RGBA;
    case GL_ALPHA: case GL_ALPHA8: return GL_ALPHA;
    default: return 0;
    }
}

// One texel of format as RGBA, the way GL expands pixels it is given
// (luminance to r = g = b, missing alpha 1, alpha-only colour 0).
std::array<uint8_t, 4> to_rgba(GLenum format, const uint8_t* p) {
    switch (format) {
    case GL_RGBA: return {p[0], p[1], p[2], p[3]};
    case GL_RGB: return {p[0], p[1], p[2], 255};
    case GL_LUMINANCE_ALPHA: return {p[0], p[0], p[0], p[1]};
    case GL_LUMINANCE: return {p[0], p[0], p[0], 255};
    default: return {0, 0, 0, p[0]};  // GL_ALPHA
    }
}

// The components base keeps of an RGBA texel (luminance takes red, as GL does).
void from_rgba(GLenum base, const std::array<uint8_t, 4>& c, uint8_t* out) {
    switch (base) {
    case GL_RGBA: std::memcpy(out, c.data(), 4); break;
    case GL_RGB: std::memcpy(out, c.data(), 3); break;
    case GL_LUMINANCE_ALPHA: out[0] = c[0]; out[1] = c[3]; break;
    case GL_LUMINANCE: out[0] = c[0]; break;
    default: out[0] = c[3];  // GL_ALPHA
    }
}

// The largest power of two not above value, or the next one up when value's two
// highest bits are both set (so 3 -> 4, 6 -> 8, 5 -> 4): GLU's nearest power.
int nearest_power(int value) {
    int power = 1;
    while (value > 3) {
        value >>= 1;
        power <<= 1;
    }
    return value == 3 ? power * 4 : power * value;
}

struct Image {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> texels;  // rows bottom first, packed
};

// image resampled to width x height, each output texel the average of the input
// area it covers (a box filter; enlarging repeats texels).
Image scaled(const Image& in, int width, int height) {
    Image out{width, height, in.channels, std::vector<uint8_t>(size_t(width * height * in.channels))};
    const double sx = double(in.width) / width, sy = double(in.height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            for (int c = 0; c < in.channels; ++c) {
                double sum = 0, area = 0;
                for (int v = int(y0); v < int(std::ceil(y1)) && v < in.height; ++v)
                    for (int u = int(x0); u < int(std::ceil(x1)) && u < in.width; ++u) {
                        const double w = (std::min(x1, u + 1.0) - std::max(x0, double(u))) *
                                         (std::min(y1, v + 1.0) - std::max(y0, double(v)));
                        sum += w * in.texels[size_t((v * in.width + u) * in.channels + c)];
                        area += w;
                    }
                out.texels[size_t((y * width + x) * in.channels + c)] = uint8_t(sum / area + 0.5);
            }
        }
    return out;
}

// The next level: each texel the rounded mean of the 2 x 2 (or 2 x 1 once one side is 1) below it.
Image halved(const Image& in) {
    const int width = std::max(1, in.width / 2), height = std::max(1, in.height / 2);
    const int dx = in.width > 1 ? 1 : 0, dy = in.height > 1 ? 1 : 0;
    Image out{width, height, in.channels, std::vector<uint8_t>(size_t(width * height * in.channels))};
    auto at = [&in](int x, int y, int c) { return int(in.texels[size_t((y * in.width + x) * in.channels + c)]); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < in.channels; ++c) {
                const int x0 = x * (1 + dx), y0 = y * (1 + dy);
                const int sum = at(x0, y0, c) + at(x0 + dx, y0, c) + at(x0, y0 + dy, c) + at(x0 + dx, y0 + dy, c);
                out.texels[size_t((y * width + x) * in.channels + c)] = uint8_t((sum + 2) / 4);
            }
    return out;
}

}  // namespace

// Reads the pixels with the unpack pixel store, converts them to the internal
// format's base format, scales them to powers of two when they are not, and
// uploads every level down to 1 x 1. Returns 0, or a GL error code (GLU returns
// its own codes; the demo only tests for zero).
GLint fglu_build2d_mipmaps(GLenum target, GLint internal_format, GLsizei width, GLsizei height, GLenum format,
                           GLenum type, const void* pixels) {
    const GLenum base = base_format(internal_format);
    const int in_channels = channels_of(format);
    if (target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE || !base || !in_channels) return GL_INVALID_ENUM;
    if (width < 1 || height < 1 || !pixels) return GL_INVALID_VALUE;
    FglState& s = fgl_state_record();
    const FglPixelStore store = s.client.pixel_store;
    const int row_texels = store.unpack_row_length > 0 ? store.unpack_row_length : width;
    const int align = std::max(1, store.unpack_alignment);
    const size_t row_bytes = (size_t(row_texels * in_channels) + size_t(align) - 1) / size_t(align) * size_t(align);
    Image image{width, height, channels_of(base), {}};
    image.texels.resize(size_t(width * height * image.channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* p = static_cast<const uint8_t*>(pixels) + size_t(y) * row_bytes + size_t(x * in_channels);
            from_rgba(base, to_rgba(format, p), &image.texels[size_t((y * width + x) * image.channels)]);
        }
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    const int w = std::min(nearest_power(width), int(max_size)), h = std::min(nearest_power(height), int(max_size));
    if (w != width || h != height) image = scaled(image, w, h);
    // The levels are packed: upload with alignment 1 and no row length, then give the caller's store back.
    s.client.pixel_store.unpack_alignment = 1;
    s.client.pixel_store.unpack_row_length = 0;
    for (int level = 0;; ++level) {
        fgl_tex_image2d(GL_TEXTURE_2D, level, GLint(base), image.width, image.height, 0, base, GL_UNSIGNED_BYTE,
                        image.texels.data());
        if (image.width == 1 && image.height == 1) break;
        image = halved(image);
    }
    fgl_state_record().client.pixel_store = store;
    return 0;
}
