// GL objects made once for the whole run: the sphere quadric, the grey ramp
// texture, and the kit that photographs a mirror ball into a texture.
#include <cmath>
#include <cstring>

#include "gfx/gfx.h"
#include "glext/glext.h"

namespace {

// Fixed-function GL helpers that mostly change state and leave it changed. init_gl_helpers must
// succeed before the sphere routines run, because they draw with the quadric and, for the ramp
// sphere, the texture it makes. A capture is a bracket: begin_sphere_capture saves state and aims
// the camera, the caller draws, and end_sphere_capture copies the pixels into a texture and
// restores the state. Whether capture_framebuffer is zero tells the closing half which surface was
// used.
GLUquadric* quadric = nullptr;  // start-up to shutdown
GLuint ramp = 0;                // lives with the context

// Capture camera: eye at d on +z, 90-degree field, near d - 1 and far d, so the
// unit sphere's silhouette fills the square viewport exactly.
const double capture_distance = 1.0 / std::cos(double(0.7853982f));

bool offscreen_wanted = true;
GLuint capture_framebuffer = 0;     // non-zero only between begin and end
GLuint capture_renderbuffers[2] = {};
GLint outer_framebuffer = 0;

bool offers_framebuffers() { return gl_has_extension("GL_EXT_framebuffer_object"); }

// Binds a width x height off-screen colour and depth target; false (nothing bound) when incomplete.
bool open_capture_framebuffer(int width, int height) {
    // The attribute stack does not save the framebuffer binding, so it is kept here for both the
    // failure path and close_capture_framebuffer to put back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &outer_framebuffer);
    glGenFramebuffersEXT(1, &capture_framebuffer);
    glGenRenderbuffersEXT(2, capture_renderbuffers);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, capture_framebuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, capture_renderbuffers[0]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 capture_renderbuffers[0]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, capture_renderbuffers[1]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 capture_renderbuffers[1]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer_framebuffer));
    glDeleteFramebuffersEXT(1, &capture_framebuffer);
    glDeleteRenderbuffersEXT(2, capture_renderbuffers);
    // Zero makes end_sphere_capture read the back buffer and skip the close, so a failed open
    // falls back to drawing in the framebuffer that was bound before.
    capture_framebuffer = 0;
    return false;
}

void close_capture_framebuffer() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(outer_framebuffer));
    glDeleteFramebuffersEXT(1, &capture_framebuffer);
    glDeleteRenderbuffersEXT(2, capture_renderbuffers);
    capture_framebuffer = 0;
}

}  // namespace

// Mesa 22's llvmpipe crashes while compiling its sampler for a 1-D texture with
// anisotropy above 1, and on 2-D textures seen at grazing angles its anisotropic
// sampler can take tens of seconds for one frame (the exploding planet fills the
// screen). There textures keep the default (isotropic) filtering.
bool anisotropic_filtering_breaks_driver() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Compares only the first eight characters, so whatever follows the name in the renderer
    // string does not matter. A null string counts as unaffected.
    return renderer && std::strncmp(renderer, "llvmpipe", 8) == 0;
}

bool gl_has_extension(const char* name) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) return false;
    const size_t n = std::strlen(name);
    // A hit counts only as a whole space-separated word: a search for GL_EXT_texture passes over
    // GL_EXT_texture3D, since '3' follows the match, and carries on after it.
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + n, name))
        if ((p == extensions || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

bool offers_anisotropic_filtering(const char* extensions) {
    return extensions && std::strstr(extensions, "GL_EXT_texture_filter_anisotropic");
}

void set_max_anisotropy(GLenum target) {
    if (!offers_anisotropic_filtering(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))) return;
    // Stays at 1, which means isotropic, if the query writes nothing.
    GLfloat most = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, most);
}

void set_texture_sampling(GLint wrap, GLint min_filter, GLint mag_filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
}

void enable_light(GLenum light, const float* position, const float* diffuse, const float* ambient) {
    // GL transforms the position by the modelview matrix current at this call, so the caller's
    // matrix decides where the light stands.
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_AMBIENT, ambient);
    glEnable(light);
}

int make_ramp_texture(GLuint texture) {
    // Reads off an earlier error so that the check at the end does not blame this texture for it.
    glGetError();
    glBindTexture(GL_TEXTURE_1D, texture);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Generated coordinates can be negative; clamping sends them to texel 0 instead of wrapping
    // round to the bright end.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    if (!anisotropic_filtering_breaks_driver()) set_max_anisotropy(GL_TEXTURE_1D);
    uint8_t texels[512];
    // Luminance and alpha get the same value, so texel 128 is the pair 128, 128 and the ramp
    // sphere blends colour and alpha by equal weights.
    for (int i = 0; i < 256; ++i) texels[2 * i] = texels[2 * i + 1] = uint8_t(i);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE_ALPHA, 256, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, texels);
    return glGetError() == GL_NO_ERROR ? 1 : 0;
}

int init_gl_helpers() {
    quadric = gluNewQuadric();
    if (!quadric) return 0;
    glGetError();
    // Outward normals matter beyond lighting: the reflection coordinates of both sphere routines
    // are computed from them.
    gluQuadricOrientation(quadric, GLU_OUTSIDE);
    glGenTextures(1, &ramp);
    if (glGetError() != GL_NO_ERROR) return 0;
    return make_ramp_texture(ramp);
}

int release_gl_helpers() {
    if (quadric) gluDeleteQuadric(quadric);
    quadric = nullptr;
    return 1;
}

GLUquadric* shared_quadric() { return quadric; }
GLuint ramp_texture() { return ramp; }

void draw_unit_sphere() {
    // Front faces of a convex ball never hide one another, so culling settles visibility without a
    // depth test. Both settings stay in force afterwards.
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    gluSphere(quadric, 1.0, 50, 50);
}

void draw_ramp_sphere(float r, float g, float b, float a) {
    glDisable(GL_LIGHTING);
    const GLfloat constant[4] = {r, g, b, a};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    glBindTexture(GL_TEXTURE_1D, ramp);
    glEnable(GL_TEXTURE_1D);
    // An enabled 2-D or 3-D texture takes precedence over a 1-D one on the same unit, so the ramp
    // would be ignored without these two calls.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    // incoming * texel + constant * (1 - texel), colour and alpha alike
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    // The texel is the blend weight. With incoming 1.0, constant 0.2 and texel 0.75 the result is
    // 0.75 + 0.2 * 0.25 = 0.8.
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
    // The ramp is looked up by s, the x part of the eye-space reflection vector. Where the ball
    // faces the viewer s is 0 and the constant colour shows; where the normal leans 45 degrees to
    // the right s reaches 1 and the incoming colour shows, given an identity texture matrix.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    draw_unit_sphere();
}

void draw_reflection_sphere() {
    glDisable(GL_LIGHTING);
    // Multiplies the current colour by the texture the caller has bound and enabled; nothing is
    // bound here.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    draw_unit_sphere();
}

// Read only when a capture begins; one already open still ends according to capture_framebuffer.
void use_offscreen_capture(bool on) { offscreen_wanted = on; }

void begin_sphere_capture(int width, int height) {
    // Covers viewport, clear colour, enables and texture bindings, but not matrix contents: the
    // projection and modelview loaded below remain after the capture.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    if (offscreen_wanted && offers_framebuffers()) open_capture_framebuffer(width, height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The distance is about 1.414, so near is 0.414, touching the front of the ball, and far
    // passes through its centre, beyond the visible cap. The aspect is 1 whatever width and height
    // are.
    gluPerspective(90.0, 1.0, capture_distance - 1.0, capture_distance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -capture_distance);
    glClearColor(0, 0, 0, 0);
    // A clear ignores the viewport, so on the back-buffer path it wipes the whole buffer unless a
    // scissor is set. Alpha 0 leaves undrawn pixels transparent.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void end_sphere_capture(GLuint texture) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    GLint viewport[4];
    // Recovers the size given at the start, so drawing code inside the bracket must leave the
    // viewport as it was.
    glGetIntegerv(GL_VIEWPORT, viewport);
    glReadBuffer(capture_framebuffer ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, viewport[0], viewport[1], viewport[2], viewport[3], 0);
    // Comes after the copy, which needs the attachment, and before the pop, so that the saved draw
    // and read buffer choices are restored onto the outer framebuffer they came from.
    if (capture_framebuffer) close_capture_framebuffer();
    glPopAttrib();
    glPopClientAttrib();
}

void push_pixel_space(int width, int height) {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // At 640 by 480, (0, 0) is the lower left corner and (640, 480) the upper right. A width of
    // zero or less keeps the identity, so coordinates run from -1 to 1.
    if (width > 0) glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void pop_pixel_space() {
    // Pops whichever stack is current, so the matrix mode must still be modelview, as
    // push_pixel_space left it.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void load_perspective(double fovy_degrees, double near_plane, double far_plane, double aspect) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Replaces the projection without saving it. The aspect is the last argument here but the
    // second in GLU.
    gluPerspective(fovy_degrees, aspect, near_plane, far_plane);
    glMatrixMode(GL_MODELVIEW);
}
