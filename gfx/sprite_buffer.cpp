// Soft sprites at reduced resolution: drawn into an off-screen buffer a fraction of
// the viewport's size, then blended over the frame in one textured quad. The buffer
// holds premultiplied colour and coverage: alpha-blended sprites add their coverage,
// additive ones none, so one composite (ONE, ONE_MINUS_SRC_ALPHA) gives back both.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "gfx/gfx.h"
#include "glext/glext.h"

namespace {

int wanted = -1;           // -1: from the driver's name on first use; 0 direct; 1 buffered
bool active = false;       // between a successful begin and its end

// One off-screen target per size asked for (a scene keeps its scale), made on first
// use and kept for the run.
struct SpriteBuffer {
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {};  // colour RGBA8, depth 24 bits
    GLuint texture = 0;            // the colour copied for the composite
    int width = 0, height = 0;     // pixels drawn into
    int texture_width = 0, texture_height = 0;  // a power of two each without NPOT support
};
constexpr int target_slots = 4;
SpriteBuffer targets[target_slots];
SpriteBuffer* current = nullptr;  // the target of the open begin
GLint outer_framebuffer = 0;
GLint outer_viewport[4] = {};
GLint outer_blend[2] = {GL_ONE, GL_ZERO};  // the caller's blend factors, put back by end
bool restricted = false;                   // begin_sprite_buffer_under set the buffer's scissor
GLint outer_scissor[4] = {};               // the caller's scissor box and test, put back by end
GLboolean outer_scissor_on = GL_FALSE;

// The frame's pixels under one window rectangle at full resolution, for the composite
// over them (end_sprite_buffer_over_copy); the texture grows to the largest copy and is
// kept for the run.
struct FrameCopy {
    GLuint texture = 0;
    int texture_width = 0, texture_height = 0;
    PixelRect rect{0, 0, 0, 0};  // window pixels copied; empty before the first copy
};
FrameCopy frame_copy;

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

void release_target(SpriteBuffer& t) {
    if (t.framebuffer) glDeleteFramebuffersEXT(1, &t.framebuffer);
    if (t.renderbuffers[0]) glDeleteRenderbuffersEXT(2, t.renderbuffers);
    if (t.texture) glDeleteTextures(1, &t.texture);
    t = SpriteBuffer{};
}

// Makes (or finds) a width x height target and binds it; null with the outer framebuffer
// bound when the driver cannot complete one.
SpriteBuffer* bind_target(int width, int height) {
    SpriteBuffer* t = nullptr;
    for (SpriteBuffer& slot : targets)
        if (slot.framebuffer && slot.width == width && slot.height == height) t = &slot;
    if (t) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->framebuffer);
        return t;
    }
    t = &targets[0];
    for (SpriteBuffer& slot : targets)
        if (!slot.framebuffer) {
            t = &slot;
            break;
        }
    release_target(*t);  // all slots taken: the first one is made again at the new size
    const bool npot = gl_has_extension("GL_ARB_texture_non_power_of_two");
    t->texture_width = npot ? width : power_of_two_at_least(width);
    t->texture_height = npot ? height : power_of_two_at_least(height);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &t->texture);
    glBindTexture(GL_TEXTURE_2D, t->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->texture_width, t->texture_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glGenFramebuffersEXT(1, &t->framebuffer);
    glGenRenderbuffersEXT(2, t->renderbuffers);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->framebuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, t->renderbuffers[0]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 t->renderbuffers[0]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, t->renderbuffers[1]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 t->renderbuffers[1]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    t->width = width;
    t->height = height;
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT) return t;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer_framebuffer));
    release_target(*t);
    wanted = 0;  // never again this run
    return nullptr;
}

}  // namespace

bool software_rasteriser(const char* renderer) {
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR", "GDI Generic", "SwiftShader"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

void use_sprite_buffer(int on) { wanted = on < 0 ? -1 : on ? 1 : 0; }

bool sprite_buffer_wanted() {
    if (wanted < 0) wanted = software_rasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) ? 1 : 0;
    return wanted == 1 && gl_has_extension("GL_EXT_framebuffer_object") && gl_has_extension("GL_EXT_blend_func_separate");
}

bool begin_sprite_buffer(float scale) {
    if (active || !(scale > 0.0f && scale <= 1.0f) || !sprite_buffer_wanted()) return false;
    glGetIntegerv(GL_VIEWPORT, outer_viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &outer_framebuffer);
    const int width = int(float(outer_viewport[2]) * scale + 0.5f);
    const int height = int(float(outer_viewport[3]) * scale + 0.5f);
    if (width < 1 || height < 1) return false;
    current = bind_target(width, height);
    if (!current) return false;
    // Attribute pushes would carry draw-buffer state from one framebuffer to the other:
    // what the clear needs is saved and put back by hand.
    GLfloat clear_colour[4];
    GLfloat clear_depth = 1.0f;
    GLboolean depth_mask = GL_TRUE, colour_mask[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clear_depth);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_BLEND_SRC, &outer_blend[0]);
    glGetIntegerv(GL_BLEND_DST, &outer_blend[1]);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
    glClearDepth(clear_depth);
    glDepthMask(depth_mask);
    glColorMask(colour_mask[0], colour_mask[1], colour_mask[2], colour_mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    active = true;
    return true;
}

void sprite_blend(bool additive) {
    if (active) {
        // Colour as on screen; alpha: coverage accumulated like the colour's weight
        // (over) or untouched (additive light covers nothing).
        if (additive)
            glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnable(GL_BLEND);
}

namespace {

// Blends the buffer over the given window rectangles (all of the viewport when rects is
// null), at normalised depth ndc_z, depth-tested as the caller has it when depth_tested.
void composite(const PixelRect* rects, int rect_count, bool depth_tested, float ndc_z,
               const PixelRect* restored = nullptr, int restored_count = 0) {
    if (!active) return;
    active = false;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const SpriteBuffer& t = *current;
    current = nullptr;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, t.width, t.height);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer_framebuffer));
    glViewport(outer_viewport[0], outer_viewport[1], outer_viewport[2], outer_viewport[3]);
    glBlendFunc(GLenum(outer_blend[0]), GLenum(outer_blend[1]));
    if (restricted) {
        glScissor(outer_scissor[0], outer_scissor[1], outer_scissor[2], outer_scissor[3]);
        if (!outer_scissor_on) glDisable(GL_SCISSOR_TEST);
        restricted = false;
    }

    // The composite: the buffer stretched over the viewport, premultiplied over the frame.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (!depth_tested) glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    push_pixel_space(0, 0);   // identities: the quads are in normalised device coordinates
    // Window pixel (x, y) of the viewport maps to buffer texel ((x - x0) * scale, ...).
    const float s = float(t.width) / float(t.texture_width), u = float(t.height) / float(t.texture_height);
    const float vx = float(outer_viewport[0]), vy = float(outer_viewport[1]);
    const float vw = float(outer_viewport[2]), vh = float(outer_viewport[3]);
    const PixelRect whole{outer_viewport[0], outer_viewport[1], outer_viewport[2], outer_viewport[3]};
    if (!rects && !restored) rects = &whole, rect_count = 1;
    // One quad per rectangle; texture coordinates: window pixel (x, y) maps to
    // ((x - tx) * ts, (y - ty) * tu).
    auto quads = [&](const PixelRect* list, int count, float tx, float ty, float ts, float tu) {
        glBegin(GL_QUADS);
        for (int i = 0; i < count; ++i) {
            const PixelRect& r = list[i];
            if (r.width <= 0 || r.height <= 0) continue;
            const float x0 = (float(r.x) - vx) / vw, x1 = (float(r.x + r.width) - vx) / vw;
            const float y0 = (float(r.y) - vy) / vh, y1 = (float(r.y + r.height) - vy) / vh;
            const float s0 = (float(r.x) - tx) * ts, s1 = (float(r.x + r.width) - tx) * ts;
            const float t0 = (float(r.y) - ty) * tu, t1 = (float(r.y + r.height) - ty) * tu;
            glTexCoord2f(s0, t0);
            glVertex3f(x0 * 2.0f - 1.0f, y0 * 2.0f - 1.0f, ndc_z);
            glTexCoord2f(s1, t0);
            glVertex3f(x1 * 2.0f - 1.0f, y0 * 2.0f - 1.0f, ndc_z);
            glTexCoord2f(s1, t1);
            glVertex3f(x1 * 2.0f - 1.0f, y1 * 2.0f - 1.0f, ndc_z);
            glTexCoord2f(s0, t1);
            glVertex3f(x0 * 2.0f - 1.0f, y1 * 2.0f - 1.0f, ndc_z);
        }
        glEnd();
    };
    const float buffer_ts = s / vw, buffer_tu = u / vh;
    if (restored && restored_count > 0 && frame_copy.rect.width > 0 && frame_copy.rect.height > 0) {
        // The copied frame first, texel for pixel and unblended, at the same plane and
        // under the same test as the buffer that follows it.
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, frame_copy.texture);
        quads(restored, restored_count, float(frame_copy.rect.x), float(frame_copy.rect.y),
              1.0f / float(frame_copy.texture_width), 1.0f / float(frame_copy.texture_height));
        glEnable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        quads(restored, restored_count, vx, vy, buffer_ts, buffer_tu);
    }
    if (rects) quads(rects, rect_count, vx, vy, buffer_ts, buffer_tu);
    pop_pixel_space();
    glPopAttrib();
}

}  // namespace

void end_sprite_buffer() { composite(nullptr, 0, false, 0.0f); }

void end_sprite_buffer_in(const PixelRect* rects, int rect_count, float ndc_z) {
    composite(rects, rect_count, true, ndc_z);
}

bool begin_sprite_buffer_under(float scale, const PixelRect& rect) {
    GLint scissor[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const GLboolean scissor_on = glIsEnabled(GL_SCISSOR_TEST);
    if (!begin_sprite_buffer(scale)) return false;
    std::memcpy(outer_scissor, scissor, sizeof outer_scissor);
    outer_scissor_on = scissor_on;
    // The buffer's texels under rect and the two beyond each edge that the bilinear
    // stretch of the composite reads there.
    const float sx = float(current->width) / float(outer_viewport[2]);
    const float sy = float(current->height) / float(outer_viewport[3]);
    const int x0 = std::max(0, int(std::floor(float(rect.x - outer_viewport[0]) * sx)) - 2);
    const int y0 = std::max(0, int(std::floor(float(rect.y - outer_viewport[1]) * sy)) - 2);
    const int x1 = std::min(current->width, int(std::ceil(float(rect.x + rect.width - outer_viewport[0]) * sx)) + 2);
    const int y1 = std::min(current->height, int(std::ceil(float(rect.y + rect.height - outer_viewport[1]) * sy)) + 2);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    glEnable(GL_SCISSOR_TEST);
    restricted = true;
    return true;
}

void copy_frame_under(const PixelRect& rect) {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const int x0 = std::max(rect.x, vp[0]), y0 = std::max(rect.y, vp[1]);
    const int x1 = std::min(rect.x + rect.width, vp[0] + vp[2]), y1 = std::min(rect.y + rect.height, vp[1] + vp[3]);
    frame_copy.rect = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (frame_copy.rect.width == 0 || frame_copy.rect.height == 0) return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (frame_copy.rect.width > frame_copy.texture_width || frame_copy.rect.height > frame_copy.texture_height) {
        // Grown to hold this copy (and the larger of the earlier ones each way).
        const bool npot = gl_has_extension("GL_ARB_texture_non_power_of_two");
        const int w = std::max(frame_copy.texture_width, frame_copy.rect.width);
        const int h = std::max(frame_copy.texture_height, frame_copy.rect.height);
        frame_copy.texture_width = npot ? w : power_of_two_at_least(w);
        frame_copy.texture_height = npot ? h : power_of_two_at_least(h);
        if (!frame_copy.texture) glGenTextures(1, &frame_copy.texture);
        glBindTexture(GL_TEXTURE_2D, frame_copy.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame_copy.texture_width, frame_copy.texture_height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, frame_copy.texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame_copy.rect.x, frame_copy.rect.y, frame_copy.rect.width,
                        frame_copy.rect.height);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

void end_sprite_buffer_over_copy(const PixelRect* rects, int rect_count, const PixelRect* restored,
                                 int restored_count, float ndc_z) {
    composite(rects, rects ? rect_count : 0, true, ndc_z, restored, restored_count);
}
