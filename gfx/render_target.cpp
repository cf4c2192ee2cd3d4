// The show drawn at another size than the drawable's and scaled at presentation:
// software rasterisers fill large pictures slowly, so there the frame is drawn at
// 640 x 480 into an off-screen target and magnified at presentation. At a whole zoom
// one nearest quad is exact (every target pixel an n x n block). Between whole zooms
// the magnification is sharp bilinear: nearest to the largest whole multiple n of the
// target (a stage of n times its size), then linear from the stage to the picture, so
// only the last fraction of the zoom blends: hard blocks with a soft edge about one
// pixel wide (zoom / n pixels), where nearest alone would give blocks of uneven width
// (2, 2, 2, 3 at 2.25) and linear alone wide ramps.

#include <algorithm>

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
// The nearest-magnified copy for a zoom between whole numbers: colour only.
struct Stage {
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    GLuint texture = 0;
    int width = 0, height = 0;
    int texture_width = 0, texture_height = 0;
};
Stage stage;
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

void release_stage() {
    if (stage.framebuffer) glDeleteFramebuffersEXT(1, &stage.framebuffer);
    if (stage.renderbuffer) glDeleteRenderbuffersEXT(1, &stage.renderbuffer);
    if (stage.texture) glDeleteTextures(1, &stage.texture);
    stage = Stage{};
}

// A texture of at least width x height (its own size where the driver allows), sampled
// with clamped edges and filter; bound texture kept. Returns the name.
GLuint make_texture(int width, int height, GLint filter, int* texture_width, int* texture_height) {
    const bool npot = gl_has_extension("GL_ARB_texture_non_power_of_two");
    *texture_width = npot ? width : power_of_two_at_least(width);
    *texture_height = npot ? height : power_of_two_at_least(height);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, *texture_width, *texture_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    set_texture_sampling(GL_CLAMP_TO_EDGE, filter, filter);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return texture;
}

// The stage for width x height, made on first use or a new size; false where the
// driver cannot make one. The framebuffer bound before is bound again.
bool ready_stage(int width, int height) {
    if (stage.framebuffer && stage.width == width && stage.height == height) return true;
    release_stage();
    stage.texture = make_texture(width, height, GL_LINEAR, &stage.texture_width, &stage.texture_height);
    glGenFramebuffersEXT(1, &stage.framebuffer);
    glGenRenderbuffersEXT(1, &stage.renderbuffer);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, stage.framebuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, stage.renderbuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 stage.renderbuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    stage.width = width;
    stage.height = height;
    const bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(bound));
    if (!complete) release_stage();
    return complete;
}

bool make_target(int width, int height) {
    release_target();
    target.texture = make_texture(width, height, GL_NEAREST, &target.texture_width, &target.texture_height);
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
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float source_s = float(from.width) / float(target.texture_width);
    const float source_t = float(from.height) / float(target.texture_height);
    // n: the largest whole zoom that fits; at exactly n (or below 2) one pass does.
    const int n = std::min(to.width / std::max(from.width, 1), to.height / std::max(from.height, 1));
    const bool whole = n >= 1 && to.width == n * from.width && to.height == n * from.height;
    if (whole || n < 2 || !ready_stage(n * from.width, n * from.height)) {
        // Exact blocks at a whole zoom (and nearest when no stage can be made or the
        // picture is smaller than the target); linear between 1 and 2, where sharp
        // bilinear's stage would be the target itself.
        const GLint filter = n == 1 && !whole ? GL_LINEAR : GL_NEAREST;
        set_texture_sampling(GL_CLAMP_TO_EDGE, filter, filter);
        textured_rect(0, 0, 1, 1, source_s, source_t);
    } else {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, stage.framebuffer);
        glViewport(0, 0, stage.width, stage.height);
        set_texture_sampling(GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        textured_rect(0, 0, 1, 1, source_s, source_t);
        glBindTexture(GL_TEXTURE_2D, stage.texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, stage.width, stage.height);
        set_texture_sampling(GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer_framebuffer));
        glViewport(to.x, to.y, to.width, to.height);
        textured_rect(0, 0, 1, 1, float(stage.width) / float(stage.texture_width),
                      float(stage.height) / float(stage.texture_height));
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

void release_render_target() {
    drawing = false;
    release_target();
    release_stage();
}
