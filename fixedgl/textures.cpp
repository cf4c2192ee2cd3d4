// Texture objects: names and images are the ES context's own; the layer keeps
// each texture's base format, which decides what the texture environment does,
// and turns GL 1.x's format arguments into ones ES 3.0 takes. GL_LUMINANCE,
// GL_LUMINANCE_ALPHA and GL_ALPHA with unsigned bytes are valid ES 3.0 (and
// WebGL 2) unsized formats and sample as GL 1.x defines them.
#include "fixedgl/textures.h"

#include <GLES3/gl3.h>

#include <unordered_map>

#include "fixedgl/enums_gl1.h"
#include "fixedgl/es_state.h"
#include "fixedgl/lists.h"

namespace {

std::unordered_map<GLuint, GLenum> formats;  // texture name -> base format of level 0

struct Sampling {
    GLenum wrap_s = GL_REPEAT, wrap_t = GL_REPEAT, mag_filter = GL_LINEAR;
};
std::unordered_map<GLuint, Sampling> sampling;  // texture name -> the GL 1.x wrap modes and magnification filter

bool known_format(GLenum format) {
    return format == GL_RGBA || format == GL_RGB || format == GL_ALPHA || format == GL_LUMINANCE ||
           format == GL_LUMINANCE_ALPHA;
}

// ES 3.0 wants the wrap modes it has: GL_CLAMP samples like GL_CLAMP_TO_EDGE until
// border sampling is generated in the shader.
GLint es_parameter(GLenum pname, GLint param) {
    if ((pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T) && param == GL_CLAMP) return GL_CLAMP_TO_EDGE;
    return param;
}

// Sends the layer's pixel store to ES before an upload.
void apply_unpack(const FglPixelStore& p) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, p.unpack_alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, p.unpack_row_length);
}

// The active unit's texture for target (1-D textures live in ES as N x 1 2-D ones).
GLuint active_texture(const FglState& s, GLenum target) {
    const FglTexUnit& unit = s.server.texture.units[s.server.texture.active - GL_TEXTURE0_ARB];
    return target == GL_TEXTURE_1D ? unit.binding_1d : unit.binding_2d;
}

void bind_active(const FglState& s, GLenum target = GL_TEXTURE_2D) {
    fgl_es_bind_texture(int(s.server.texture.active - GL_TEXTURE0_ARB), active_texture(s, target));
}

}  // namespace

GLenum fgl_texture_format(GLuint texture) {
    const auto it = formats.find(texture);
    return it == formats.end() ? GLenum(GL_RGBA) : it->second;
}

int fgl_texture_clamp_bits(GLuint texture) {
    const auto it = sampling.find(texture);
    if (it == sampling.end() || it->second.mag_filter != GL_LINEAR) return 0;  // nearest never reaches the border
    return (it->second.wrap_s == GL_CLAMP ? 1 : 0) | (it->second.wrap_t == GL_CLAMP ? 2 : 0);
}

void fgl_forget_textures() {
    formats.clear();
    sampling.clear();
}

void fgl_gen_textures(GLsizei n, GLuint* textures) {
    if (n < 0) return fgl_set_error(GL_INVALID_VALUE);
    glGenTextures(n, textures);
}

void fgl_delete_textures(GLsizei n, const GLuint* textures) {
    if (n < 0) return fgl_set_error(GL_INVALID_VALUE);
    FglState& s = fgl_state_record();
    for (GLsizei i = 0; i < n; ++i) {
        formats.erase(textures[i]);
        sampling.erase(textures[i]);
        // A deleted texture that is bound reverts to the default one, as in GL.
        for (FglTexUnit& unit : s.server.texture.units) {
            if (unit.binding_2d == textures[i]) unit.binding_2d = 0;
            if (unit.binding_1d == textures[i]) unit.binding_1d = 0;
        }
    }
    glDeleteTextures(n, textures);
    for (GLsizei i = 0; i < n; ++i) fgl_es_texture_deleted(textures[i]);
}

void fgl_bind_texture(GLenum target, GLuint texture) {
    FGL_RECORD_OR_RUN(fgl_bind_texture(target, texture));
    FglState& s = fgl_state_record();
    FglTexUnit& unit = s.server.texture.units[s.server.texture.active - GL_TEXTURE0_ARB];
    if (target == GL_TEXTURE_2D) unit.binding_2d = texture;
    else if (target == GL_TEXTURE_1D) unit.binding_1d = texture;
    else return fgl_set_error(GL_INVALID_ENUM);
    bind_active(s, target);
}

void fgl_tex_image2d(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
                     GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    // ES 3.0 takes the unsized format the pixels come in; the demo never asks for less,
    // except for a 16-bit target.
    if (target != GL_TEXTURE_2D || !known_format(format) || type != GL_UNSIGNED_BYTE)
        return fgl_set_error(GL_INVALID_ENUM);
    if (level < 0 || width < 0 || height < 0 || border != 0) return fgl_set_error(GL_INVALID_VALUE);
    FglState& s = fgl_state_record();
    const GLuint texture = s.server.texture.units[s.server.texture.active - GL_TEXTURE0_ARB].binding_2d;
    if (texture == 0) return fgl_set_error(GL_INVALID_OPERATION);  // the layer has no default texture object
    bind_active(s);
    if (internal_format == GL_RGBA16) {
        // Storage only (a copy target): half floats carry 11 significant bits, ample
        // for a mix that must not stall at 8.
        if (pixels || format != GL_RGBA) return fgl_set_error(GL_INVALID_OPERATION);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    } else {
        apply_unpack(s.client.pixel_store);
        glTexImage2D(GL_TEXTURE_2D, level, GLint(format), width, height, 0, format, type, pixels);
    }
    if (level == 0) formats[texture] = format;
}

void fgl_tex_image1d(GLenum target, GLint level, GLint internal_format, GLsizei width, GLint border,
                     GLenum format, GLenum type, const GLvoid* pixels) {
    (void)internal_format;
    if (target != GL_TEXTURE_1D || !known_format(format) || type != GL_UNSIGNED_BYTE)
        return fgl_set_error(GL_INVALID_ENUM);
    if (level < 0 || width < 0 || border != 0) return fgl_set_error(GL_INVALID_VALUE);
    FglState& s = fgl_state_record();
    const GLuint texture = active_texture(s, GL_TEXTURE_1D);
    if (texture == 0) return fgl_set_error(GL_INVALID_OPERATION);
    bind_active(s, GL_TEXTURE_1D);
    apply_unpack(s.client.pixel_store);
    glTexImage2D(GL_TEXTURE_2D, level, GLint(format), width, 1, 0, format, type, pixels);
    if (level == 0) formats[texture] = format;
    bind_active(s);  // the ES 2-D binding goes back to the layer's 2-D texture
}

void fgl_tex_parameteri(GLenum target, GLenum pname, GLint param) {
    FGL_RECORD_OR_RUN(fgl_tex_parameteri(target, pname, param));
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_1D) return fgl_set_error(GL_INVALID_ENUM);
    if (target == GL_TEXTURE_1D && pname == GL_TEXTURE_WRAP_T) return;  // a 1-D texture has no t; its one row is sampled at its middle
    const FglState& s = fgl_state_record();
    const GLuint texture = active_texture(s, target);
    Sampling& kept = sampling[texture];
    if (pname == GL_TEXTURE_WRAP_S) kept.wrap_s = GLenum(param);
    if (pname == GL_TEXTURE_WRAP_T) kept.wrap_t = GLenum(param);
    if (pname == GL_TEXTURE_MAG_FILTER) kept.mag_filter = GLenum(param);
    bind_active(s, target);
    glTexParameteri(GL_TEXTURE_2D, pname, es_parameter(pname, param));
    bind_active(s);
}

void fgl_tex_parameterf(GLenum target, GLenum pname, GLfloat param) {
    FGL_RECORD_OR_RUN(fgl_tex_parameterf(target, pname, param));
    if (pname == GL_TEXTURE_MAX_ANISOTROPY_EXT) return;  // ES 3.0 has no anisotropic filtering; plain sampling stands
    fgl_tex_parameteri(target, pname, GLint(param));
}

// Copies from the read buffer. ES 3.0 copies into the formats GL 1.x names here
// (GL_RGBA, GL_RGB, GL_LUMINANCE, GL_ALPHA, ...) from an 8-bit RGBA buffer.
void fgl_copy_tex_image2d(GLenum target, GLint level, GLenum internal_format, GLint x, GLint y, GLsizei width,
                          GLsizei height, GLint border) {
    FGL_RECORD_OR_RUN(fgl_copy_tex_image2d(target, level, internal_format, x, y, width, height, border));
    GLenum format = internal_format;
    if (internal_format == GL_RGBA8 || internal_format == 4) format = GL_RGBA;
    if (internal_format == GL_RGB8 || internal_format == 3) format = GL_RGB;
    if (target != GL_TEXTURE_2D || !known_format(format)) return fgl_set_error(GL_INVALID_ENUM);
    if (level < 0 || width < 0 || height < 0 || border != 0) return fgl_set_error(GL_INVALID_VALUE);
    FglState& s = fgl_state_record();
    const GLuint texture = active_texture(s, GL_TEXTURE_2D);
    if (texture == 0) return fgl_set_error(GL_INVALID_OPERATION);  // the layer has no default texture object
    bind_active(s);
    glCopyTexImage2D(GL_TEXTURE_2D, level, format, x, y, width, height, 0);
    if (level == 0) formats[texture] = format;
}

void fgl_copy_tex_sub_image2d(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                              GLsizei width, GLsizei height) {
    FGL_RECORD_OR_RUN(fgl_copy_tex_sub_image2d(target, level, xoffset, yoffset, x, y, width, height));
    if (target != GL_TEXTURE_2D) return fgl_set_error(GL_INVALID_ENUM);
    FglState& s = fgl_state_record();
    if (active_texture(s, GL_TEXTURE_2D) == 0) return fgl_set_error(GL_INVALID_OPERATION);
    bind_active(s);
    glCopyTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, x, y, width, height);
}
