// The show drawn at another size than the drawable's and scaled at presentation:
// software rasterisers fill large pictures slowly, so there the frame is drawn at
// 640 x 480 into an off-screen target and magnified once, nearest: every pixel of the
// target stays a block of whole pixels with hard edges (exact at a whole zoom; at
// 2.25 blocks of 2 and 3). One nearest quad is the cheapest magnification there is; a
// linear one costs as much and blurs the font's strokes. Sharp bilinear in two passes
// (nearest into a 1280 x 960 stage, copied to a texture, then linear to 1440 x 1080)
// costs three to four times this quad on a software rasteriser (bench_gfx
// BM_present_640x480), more than the presentation may take.

#include "gfx/gfx.h"
#include "glext/glext.h"

namespace {

struct RenderTarget {
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {};  // colour RGBA8, depth 24 bits
    GLuint texture = 0;            // the colour copied for the presentation
    int width = 0, height = 0;
    int texture_width = 0, texture_height = 0;
};
RenderTarget target;
bool drawing = false;     // the frame goes to the target
GLint outer_framebuffer = 0;

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

void release_target() {
    if (target.framebuffer) glDeleteFramebuffersEXT(1, &target.framebuffer);
    if (target.renderbuffers[0]) glDeleteRenderbuffersEXT(2, target.renderbuffers);
    if (target.texture) glDeleteTextures(1, &target.texture);
    target = RenderTarget{};
}

bool make_target(int width, int height) {
    release_target();
    const bool npot = gl_has_extension("GL_ARB_texture_non_power_of_two");
    target.texture_width = npot ? width : power_of_two_at_least(width);
    target.texture_height = npot ? height : power_of_two_at_least(height);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, target.texture_width, target.texture_height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glGenFramebuffersEXT(1, &target.framebuffer);
    glGenRenderbuffersEXT(2, target.renderbuffers);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target.renderbuffers[0]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 target.renderbuffers[0]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target.renderbuffers[1]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 target.renderbuffers[1]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    target.width = width;
    target.height = height;
    const bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer_framebuffer));
    if (!complete) release_target();
    return complete;
}

void textured_rect(float x0, float y0, float x1, float y1, float s1, float t1) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y1);
    glTexCoord2f(0, t1);
    glVertex2f(x0, y1);
    glEnd();
}

}  // namespace

bool render_target_supported() {
    return gl_has_extension("GL_EXT_framebuffer_object");
}

bool begin_render_target(int width, int height) {
    drawing = false;
    if (width <= 0 || height <= 0 || !render_target_supported()) return false;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &outer_framebuffer);
    if ((target.width != width || target.height != height) && !make_target(width, height)) return false;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
    drawing = true;
    place_picture(width, height);
    return true;
}

bool render_target_drawing() { return drawing; }

void present_render_target(int drawable_width, int drawable_height) {
    if (!drawing) return;
    drawing = false;
    const PixelRect from = picture_rect();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, from.x, from.y, from.width, from.height);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer_framebuffer));
    place_picture(drawable_width, drawable_height);
    const PixelRect to = picture_rect();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    push_pixel_space(to.width, to.height);
    textured_rect(0, 0, float(to.width), float(to.height), float(from.width) / float(target.texture_width),
                  float(from.height) / float(target.texture_height));
    pop_pixel_space();
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

void release_render_target() {
    drawing = false;
    release_target();
}
