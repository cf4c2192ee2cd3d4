// What the layer remembers of each texture beside the ES object.
#pragma once
#include "fixedgl/state.h"

// The base format of texture name (GL_RGBA, GL_RGB, GL_ALPHA, GL_LUMINANCE,
// GL_LUMINANCE_ALPHA), GL_RGBA for a name without an image yet.
[[nodiscard]] GLenum fgl_texture_format(GLuint texture);
// Forgets every texture (the ES context's objects are deleted with it).
void fgl_forget_textures();
// Which axes of texture name wrap with GL_CLAMP under linear magnification
// (bit 0 s, bit 1 t): those the shader blends toward the border colour.
[[nodiscard]] int fgl_texture_clamp_bits(GLuint texture);
