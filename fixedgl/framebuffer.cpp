// Frame buffer objects, copies from the read buffer, glReadPixels and
// glGetString. The EXT frame buffer calls are ES 3.0's core ones under their
// old names (same enumerant values, same objects); the layer only checks the
// targets. Names and bindings live in the ES context, which answers
// GL_FRAMEBUFFER_BINDING_EXT too.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixedgl/enums_gl1.h"
#include "fixedgl/fixedgl.h"
#include "fixedgl/lists.h"
#include "fixedgl/state.h"
#include "fixedgl/textures.h"

void fgl_gen_framebuffers_ext(GLsizei n, GLuint* framebuffers) {
    if (n < 0) return fgl_set_error(GL_INVALID_VALUE);
    glGenFramebuffers(n, framebuffers);
}
void fgl_delete_framebuffers_ext(GLsizei n, const GLuint* framebuffers) {
    if (n < 0) return fgl_set_error(GL_INVALID_VALUE);
    glDeleteFramebuffers(n, framebuffers);  // a bound one falls back to the default frame buffer, as in GL
}
void fgl_bind_framebuffer_ext(GLenum target, GLuint framebuffer) {
    if (target != GL_FRAMEBUFFER_EXT) return fgl_set_error(GL_INVALID_ENUM);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
void fgl_framebuffer_renderbuffer_ext(GLenum target, GLenum attachment, GLenum renderbuffer_target,
                                      GLuint renderbuffer) {
    if (target != GL_FRAMEBUFFER_EXT || renderbuffer_target != GL_RENDERBUFFER_EXT)
        return fgl_set_error(GL_INVALID_ENUM);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
}
void fgl_framebuffer_texture2d_ext(GLenum target, GLenum attachment, GLenum texture_target, GLuint texture,
                                   GLint level) {
    if (target != GL_FRAMEBUFFER_EXT || texture_target != GL_TEXTURE_2D) return fgl_set_error(GL_INVALID_ENUM);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, level);
}
GLenum fgl_check_framebuffer_status_ext(GLenum target) {
    if (target != GL_FRAMEBUFFER_EXT) {
        fgl_set_error(GL_INVALID_ENUM);
        return 0;
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}
void fgl_gen_renderbuffers_ext(GLsizei n, GLuint* renderbuffers) {
    if (n < 0) return fgl_set_error(GL_INVALID_VALUE);
    glGenRenderbuffers(n, renderbuffers);
}
void fgl_delete_renderbuffers_ext(GLsizei n, const GLuint* renderbuffers) {
    if (n < 0) return fgl_set_error(GL_INVALID_VALUE);
    glDeleteRenderbuffers(n, renderbuffers);
}
void fgl_bind_renderbuffer_ext(GLenum target, GLuint renderbuffer) {
    if (target != GL_RENDERBUFFER_EXT) return fgl_set_error(GL_INVALID_ENUM);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
}
void fgl_renderbuffer_storage_ext(GLenum target, GLenum internal_format, GLsizei width, GLsizei height) {
    if (target != GL_RENDERBUFFER_EXT) return fgl_set_error(GL_INVALID_ENUM);
    // GL_RGBA8 and GL_DEPTH_COMPONENT24 are ES 3.0 renderbuffer formats as they stand;
    // 16-bit colour is half float, renderable where EXT_color_buffer_float is (WebGL 2
    // and Mesa offer it; elsewhere the frame buffer stays incomplete).
    glRenderbufferStorage(GL_RENDERBUFFER, internal_format == GL_RGBA16 ? GLenum(GL_RGBA16F) : internal_format,
                          width, height);
}

void fgl_read_buffer(GLenum mode) {
    FGL_RECORD_OR_RUN(fgl_read_buffer(mode));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The default frame buffer has one colour buffer in ES (and WebGL): the front
    // and the back both name it. A frame buffer object reads its attachments.
    if (mode == GL_FRONT || mode == GL_BACK) {
        if (bound != 0) return fgl_set_error(GL_INVALID_OPERATION);
        return glReadBuffer(GL_BACK);
    }
    if (bound == 0) return fgl_set_error(GL_INVALID_OPERATION);
    glReadBuffer(mode);
}

void fgl_read_pixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels) {
    if ((format != GL_RGBA && format != GL_RGB) || type != GL_UNSIGNED_BYTE) return fgl_set_error(GL_INVALID_ENUM);
    if (width < 0 || height < 0) return fgl_set_error(GL_INVALID_VALUE);
    if (width == 0 || height == 0) return;
    // ES reads RGBA bytes (the one format it always takes); each row is then
    // repacked with the caller's pack alignment, dropping alpha for GL_RGB.
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const int channels = format == GL_RGB ? 3 : 4;
    const size_t align = size_t(std::max(1, fgl_state_record().client.pixel_store.pack_alignment));
    const size_t row = (size_t(width) * size_t(channels) + align - 1) / align * align;
    auto* out = static_cast<unsigned char*>(pixels);
    for (GLsizei r = 0; r < height; ++r)
        for (GLsizei c = 0; c < width; ++c)
            std::memcpy(out + size_t(r) * row + size_t(c) * size_t(channels),
                        &rgba[(size_t(r) * size_t(width) + size_t(c)) * 4], size_t(channels));
}

const GLubyte* fgl_get_string(GLenum name) {
    // The extensions are those the layer draws; the vendor and renderer are the
    // ES context's (static strings of the context), so the demo's checks for a
    // software rasteriser still see it. The version string is rebuilt only when
    // ES's changes, so a pointer the caller kept stays valid.
    static std::string version;
    static const char* const extensions =
        "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_non_power_of_two "
        "GL_EXT_blend_func_separate GL_EXT_compiled_vertex_array GL_EXT_framebuffer_object";
    switch (name) {
#ifdef __EMSCRIPTEN__
    case GL_VENDOR: case GL_RENDERER: {
        // Browsers name every context "WebKit WebGL"; the device behind it (a
        // software one among them) answers to the unmasked names where the page
        // has the debug-renderer extension enabled.
        const GLenum unmasked = name == GL_VENDOR ? 0x9245 : 0x9246;  // UNMASKED_{VENDOR,RENDERER}_WEBGL
        if (const GLubyte* s = glGetString(unmasked)) return s;
        glGetError();  // the query's GL_INVALID_ENUM where the extension is missing
        return glGetString(name);
    }
#else
    case GL_VENDOR: case GL_RENDERER: return glGetString(name);
#endif
    case GL_VERSION: {
        const auto* es = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const std::string now = std::string("1.3 fixedgl on ") + (es ? es : "OpenGL ES");
        if (now != version) version = now;
        return reinterpret_cast<const GLubyte*>(version.c_str());
    }
    case GL_EXTENSIONS: return reinterpret_cast<const GLubyte*>(extensions);
    default: fgl_set_error(GL_INVALID_ENUM); return nullptr;
    }
}
