// The ES context's state as the layer last set it, so that a draw sends ES only
// what differs from the draw before (in the page each ES call is a WebGL call,
// which costs far more than the comparison). Every ES call of the layer that
// changes one of these settings goes through here; anything else that may have
// changed them (a reset of the layer, a context made afresh) calls
// fgl_es_forget, and the next use sends each setting again.
#pragma once
#include <array>
#include <cstddef>

#include <GLES3/gl3.h>

// Everything unknown: the next call of each setter sends its value.
void fgl_es_forget();
// glEnable / glDisable of cap (blend, depth and scissor tests, culling, dither, stencil test).
void fgl_es_enable(GLenum cap, bool on);
void fgl_es_color_mask(const std::array<bool, 4>& mask);
void fgl_es_depth_mask(bool on);
void fgl_es_scissor(const std::array<GLint, 4>& box);        // x, y, width, height in pixels
void fgl_es_viewport(const std::array<GLint, 4>& box);
void fgl_es_depth_range(float near_value, float far_value);   // 0..1
void fgl_es_blend_func(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha);
void fgl_es_depth_func(GLenum func);
void fgl_es_cull_face(GLenum face);
void fgl_es_line_width_one();                                  // wider lines are drawn as triangles
void fgl_es_clear_values(const std::array<float, 4>& color, float depth);
// texture on unit (0-based) as its 2-D texture, that unit left active.
void fgl_es_bind_texture(int unit, GLuint texture);
// A texture name is deleted: a unit that had it bound now has none (as in ES).
void fgl_es_texture_deleted(GLuint texture);
void fgl_es_use_program(GLuint program);
// A program is deleted: it is no longer in use once another is.
void fgl_es_program_deleted(GLuint program);
// The vertex array bound (its element buffer and attributes are its own), the
// array buffer bound, and the vertex array's element buffer.
void fgl_es_vertex_array(GLuint vertex_array);
void fgl_es_array_buffer(GLuint buffer);
void fgl_es_element_buffer(GLuint buffer);

// How vertex attribute location reads: from the bound array buffer at offset with
// the given size, type, normalisation and stride (bytes), or, with array false,
// the constant value.
struct FglAttribSource {
    bool array = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    bool normalized = false;
    GLsizei stride = 0;
    size_t offset = 0;
    std::array<float, 4> value{0, 0, 0, 1};
};
// Sets attribute location (0..3) to source; the array buffer must be bound.
void fgl_es_attribute(GLuint location, const FglAttribSource& source);
