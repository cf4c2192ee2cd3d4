// glGet*: answers from the state record (never from the ES context, which does
// not hold fixed-function state), and glGetError.
#include <GLES3/gl3.h>

#include <algorithm>

#include "fixedgl/enums_gl1.h"
#include "fixedgl/state.h"

namespace {

// Writes the value(s) of pname as doubles into out (at most 16); returns how many,
// or 0 for a name the layer does not answer.
int get_values(GLenum pname, double* out) {
    FglState& s = fgl_state_record();
    const FglServer& v = s.server;
    // Copies a whole container into out, converting each element to double, and returns its
    // length, which becomes get_values' own result. It does no bounds check, so a container passed
    // here must hold at most 16 elements, the size of the callers' buffers.
    auto put = [out](const auto& values) {
        std::copy(values.begin(), values.end(), out);
        return int(values.size());
    };
    switch (pname) {
    // The current matrix is the last entry of its stack, so back() needs the stack never to be
    // empty.
    case GL_MODELVIEW_MATRIX: return put(s.modelview.levels.back());
    case GL_PROJECTION_MATRIX: return put(s.projection.levels.back());
    // The active unit is stored as its enumerant, so subtracting GL_TEXTURE0_ARB gives the array
    // index: GL_TEXTURE1_ARB selects entry 1.
    case GL_TEXTURE_MATRIX: return put(s.texture_matrix[v.texture.active - GL_TEXTURE0_ARB].levels.back());
    // The current matrix lives in the stack and counts, so a stack with nothing pushed on a single
    // matrix reports 1.
    case GL_MODELVIEW_STACK_DEPTH: out[0] = double(s.modelview.levels.size()); return 1;
    case GL_PROJECTION_STACK_DEPTH: out[0] = double(s.projection.levels.size()); return 1;
    case GL_ATTRIB_STACK_DEPTH: out[0] = double(s.attrib_stack.size()); return 1;
    case GL_CLIENT_ATTRIB_STACK_DEPTH: out[0] = double(s.client_stack.size()); return 1;
    case GL_MATRIX_MODE: out[0] = v.transform.matrix_mode; return 1;
    case GL_VIEWPORT: return put(v.viewport.box);
    case GL_SCISSOR_BOX: return put(v.scissor.box);
    case GL_DEPTH_RANGE: out[0] = v.viewport.near; out[1] = v.viewport.far; return 2;
    case GL_CURRENT_COLOR: return put(v.current.color);
    case GL_CURRENT_NORMAL: return put(v.current.normal);
    case GL_COLOR_CLEAR_VALUE: return put(v.color.clear_color);
    case GL_COLOR_WRITEMASK: return put(v.color.color_mask);
    case GL_DEPTH_CLEAR_VALUE: out[0] = v.depth.clear; return 1;
    case GL_DEPTH_WRITEMASK: out[0] = v.depth.mask; return 1;
    case GL_DEPTH_FUNC: out[0] = v.depth.func; return 1;
    // The older single-factor names answer with the RGB factor; a separate alpha factor shows only
    // through the _ALPHA names below.
    case GL_BLEND_SRC: case GL_BLEND_SRC_RGB: out[0] = v.color.blend_src_rgb; return 1;
    case GL_BLEND_DST: case GL_BLEND_DST_RGB: out[0] = v.color.blend_dst_rgb; return 1;
    case GL_BLEND_SRC_ALPHA: out[0] = v.color.blend_src_alpha; return 1;
    case GL_BLEND_DST_ALPHA: out[0] = v.color.blend_dst_alpha; return 1;
    case GL_ALPHA_TEST_FUNC: out[0] = v.color.alpha_func; return 1;
    case GL_ALPHA_TEST_REF: out[0] = v.color.alpha_ref; return 1;
    case GL_SHADE_MODEL: out[0] = v.lighting.shade_model; return 1;
    case GL_LINE_WIDTH: out[0] = v.line.width; return 1;
    case GL_FOG_MODE: out[0] = v.fog.mode; return 1;
    case GL_FOG_START: out[0] = v.fog.start; return 1;
    case GL_FOG_END: out[0] = v.fog.end; return 1;
    case GL_FOG_DENSITY: out[0] = v.fog.density; return 1;
    case GL_FOG_COLOR: return put(v.fog.color);
    case GL_ACTIVE_TEXTURE_ARB: out[0] = v.texture.active; return 1;
    case GL_CLIENT_ACTIVE_TEXTURE_ARB: out[0] = s.client.arrays.client_active; return 1;
    case GL_TEXTURE_BINDING_2D: out[0] = v.texture.units[v.texture.active - GL_TEXTURE0_ARB].binding_2d; return 1;
    case GL_TEXTURE_BINDING_1D: out[0] = v.texture.units[v.texture.active - GL_TEXTURE0_ARB].binding_1d; return 1;
    case GL_MAX_LIGHTS: out[0] = kFglLights; return 1;
    case GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT: out[0] = 1; return 1;  // textures sample isotropically on ES 3.0
    case GL_FRAMEBUFFER_BINDING_EXT: {  // the binding is the ES context's own
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        out[0] = bound;
        return 1;
    }
    case GL_PACK_ALIGNMENT: out[0] = s.client.pixel_store.pack_alignment; return 1;
    case GL_UNPACK_ALIGNMENT: out[0] = s.client.pixel_store.unpack_alignment; return 1;
    case GL_UNPACK_ROW_LENGTH: out[0] = s.client.pixel_store.unpack_row_length; return 1;
    // Nothing has been written to out here; the callers turn the 0 into GL_INVALID_ENUM.
    default: return 0;
    }
}

// Each value converts as a C++ cast (colours read as integers are not scaled to
// the integer range as GL would: the demo reads colours only as floats).
template <typename T>
void get_as(GLenum pname, T* params) {
    // A double holds 32-bit integers, enumerants and floats exactly, so one buffer serves each
    // result type. It starts uninitialised, and only the first n entries may be read.
    double values[16];
    const int n = get_values(pname, values);
    // Returning before the loop leaves the caller's params untouched on an unknown name.
    if (n == 0) return fgl_set_error(GL_INVALID_ENUM);
    for (int i = 0; i < n; ++i) params[i] = T(values[i]);
}

}  // namespace

void fgl_get_integerv(GLenum pname, GLint* params) { get_as(pname, params); }
void fgl_get_floatv(GLenum pname, GLfloat* params) { get_as(pname, params); }
void fgl_get_doublev(GLenum pname, GLdouble* params) { get_as(pname, params); }

void fgl_get_booleanv(GLenum pname, GLboolean* params) {
    double values[16];
    const int n = get_values(pname, values);
    if (n == 0) return fgl_set_error(GL_INVALID_ENUM);
    for (int i = 0; i < n; ++i) params[i] = values[i] != 0 ? GL_TRUE : GL_FALSE;
}

// The layer's own error is reported first and cleared, and the ES context is then not asked. With
// one error pending in each, the first call returns the layer's and the second the ES one, so
// calling until GL_NO_ERROR drains both.
GLenum fgl_get_error() {
    FglState& s = fgl_state_record();
    const GLenum err = s.error;
    s.error = GL_NO_ERROR;
    return err != GL_NO_ERROR ? err : glGetError();
}

// Goes straight to the ES context: the state record is not touched and no display list records the
// call.
void fgl_finish() { glFinish(); }
