// The shader generator: one program per distinct key, made on first use and
// kept until fgl_release_gl_objects.
#pragma once
#include <cstdint>

#include "fixedgl/state.h"

// Vertex attribute locations every generated program uses.
enum FglAttribute : GLuint { kAttribPosition = 0, kAttribColor = 1, kAttribNormal = 2, kAttribTex0 = 3 };

// What the generated shaders depend on, packed small: equal keys draw alike.
struct FglShaderKey {
    uint8_t texture = 0;     // 0 none; else 1 + index of the unit-0 environment (0 modulate, 1 replace)
    uint8_t texture_has_color = 0, texture_has_alpha = 0;  // the bound texture's base format
    uint8_t fog = 0;         // 0 off, 1 linear
    uint8_t alpha_test = 0;  // 0 off; else the comparison minus GL_NEVER plus one
    bool operator==(const FglShaderKey&) const = default;
};

// The uniform locations of one program (-1 where it has none).
struct FglProgram {
    GLuint program = 0;
    GLint mvp = -1, modelview = -1, texture_matrix = -1, fog_range = -1, fog_color = -1, alpha_ref = -1,
          sampler = -1;
};

// The key for the state in force, with the bound texture's format bits given.
[[nodiscard]] FglShaderKey fgl_shader_key(const FglServer& s, bool has_color, bool has_alpha);
// The program for key (generated and linked on first use; aborts the draw with 0 when linking fails).
[[nodiscard]] const FglProgram& fgl_program_for(const FglShaderKey& key);
// Deletes every program made (context current).
void fgl_release_programs();
