// The shader generator: one program per distinct key, made on first use and
// kept until fgl_release_gl_objects.
#pragma once
#include <cstdint>

#include "fixedgl/state.h"

// Vertex attribute locations every generated program uses.
enum FglAttribute : GLuint { kAttribPosition = 0, kAttribColor = 1, kAttribNormal = 2, kAttribTex0 = 3 };

// What the generated shaders depend on, packed small: equal keys draw alike.
struct FglShaderKey {
    uint8_t texture = 0;     // 0 none; else 1 + index of the unit-0 environment (0 modulate, 1 replace, 2 combine)
    uint8_t texture_has_color = 0, texture_has_alpha = 0;  // the bound texture's base format
    uint8_t fog = 0;         // 0 off, 1 linear
    uint8_t alpha_test = 0;  // 0 off; else the comparison minus GL_NEVER plus one
    uint8_t lighting = 0;    // GL_LIGHTING on
    uint8_t lights = 0;      // with lighting on, bit i set for each enabled GL_LIGHTi
    uint8_t color_material = 0;  // 0 off; 1 ambient and diffuse, 2 diffuse, 3 ambient, 4 emission, 5 specular
    uint8_t normalize = 0;   // GL_NORMALIZE: eye-space normals made unit length (GL_RESCALE_NORMAL scales the normal matrix)
    uint8_t flat = 0;        // glShadeModel(GL_FLAT): the colour is not interpolated
    uint8_t gen_s = 0, gen_t = 0;  // unit-0 texgen: 0 off, 1 GL_SPHERE_MAP, 2 GL_REFLECTION_MAP
    uint8_t clamp = 0;       // GL_CLAMP with linear filtering: bit 0 on s, bit 1 on t (border blended in)
    uint8_t one_d = 0;       // the unit-0 texture is 1-D (an N x 1 image sampled on its middle row)
    FglTexEnv combine{};     // with texture == 3 (GL_COMBINE), the unit-0 environment; default otherwise
    bool operator==(const FglShaderKey&) const = default;
};

// The uniform locations of one program (-1 where it has none).
struct FglProgram {
    GLuint program = 0;
    GLint mvp = -1, modelview = -1, texture_matrix = -1, fog_range = -1, fog_color = -1, alpha_ref = -1,
          sampler = -1, env_color = -1;
    GLint normal_matrix = -1, light_ambient = -1, light_diffuse = -1, light_specular = -1, light_position = -1,
          light_attenuation = -1, material = -1, shininess = -1, model_ambient = -1;
};

// The key for the state in force, with the bound texture's format bits given.
// clamp_bits: the bound texture's GL_CLAMP axes under linear filtering (bit 0 s, bit 1 t).
[[nodiscard]] FglShaderKey fgl_shader_key(const FglServer& s, bool has_color, bool has_alpha, int clamp_bits);
// The program for key (generated and linked on first use; aborts the draw with 0 when linking fails).
[[nodiscard]] const FglProgram& fgl_program_for(const FglShaderKey& key);
// Deletes every program made (context current).
void fgl_release_programs();
