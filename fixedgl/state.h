// The fixed-function layer's whole state in plain records (inside fixedgl/ only;
// tests may read it). The server record is grouped as glPushAttrib groups it, so
// pushing is copying the record and popping copies back the groups the mask
// names. Matrices and their stacks sit beside it (no attribute group holds them).
// Written only by the layer's entry points, on the thread that owns the context.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fixedgl/fixedgl.h"

inline constexpr int kFglUnits = 2;         // texture units the layer offers
inline constexpr int kFglLights = 8;        // GL_LIGHT0 .. GL_LIGHT7
inline constexpr int kFglAttribDepth = 16;  // glPushAttrib / glPushClientAttrib levels

using Vec4 = std::array<float, 4>;
using Mat4 = std::array<float, 16>;  // column-major, as glLoadMatrixf takes it

struct FglCurrent {  // GL_CURRENT_BIT
    Vec4 color{1, 1, 1, 1};
    std::array<float, 3> normal{0, 0, 1};
    std::array<Vec4, kFglUnits> tex_coord{Vec4{0, 0, 0, 1}, Vec4{0, 0, 0, 1}};
    bool operator==(const FglCurrent&) const = default;
};

struct FglColorBuffer {  // GL_COLOR_BUFFER_BIT
    bool alpha_test = false, blend = false, dither = true;
    GLenum alpha_func = 0x0207;  // GL_ALWAYS
    float alpha_ref = 0;         // 0..1
    GLenum blend_src_rgb = 1, blend_dst_rgb = 0, blend_src_alpha = 1, blend_dst_alpha = 0;  // ONE, ZERO
    std::array<bool, 4> color_mask{true, true, true, true};
    Vec4 clear_color{0, 0, 0, 0};
    bool operator==(const FglColorBuffer&) const = default;
};

struct FglDepthBuffer {  // GL_DEPTH_BUFFER_BIT
    bool test = false, mask = true;
    GLenum func = 0x0201;  // GL_LESS
    double clear = 1;
    bool operator==(const FglDepthBuffer&) const = default;
};

struct FglFog {  // GL_FOG_BIT
    bool enabled = false;
    GLenum mode = 0x0800;  // GL_EXP
    float density = 1, start = 0, end = 1;
    Vec4 color{0, 0, 0, 0};
    bool operator==(const FglFog&) const = default;
};

struct FglLight {
    bool enabled = false;
    Vec4 ambient{0, 0, 0, 1}, diffuse{0, 0, 0, 1}, specular{0, 0, 0, 1};  // LIGHT0 gets white diffuse/specular
    Vec4 position{0, 0, 1, 0};                  // eye space (transformed when set)
    std::array<float, 3> spot_direction{0, 0, -1};  // eye space
    float spot_exponent = 0, spot_cutoff = 180;
    float constant_attenuation = 1, linear_attenuation = 0, quadratic_attenuation = 0;
    bool operator==(const FglLight&) const = default;
};

struct FglMaterial {
    Vec4 ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, specular{0, 0, 0, 1}, emission{0, 0, 0, 1};
    float shininess = 0;
    bool operator==(const FglMaterial&) const = default;
};

struct FglLighting {  // GL_LIGHTING_BIT
    bool enabled = false, color_material = false, local_viewer = false, two_side = false;
    GLenum shade_model = 0x1D01;                // GL_SMOOTH
    GLenum color_material_face = 0x0408;        // GL_FRONT_AND_BACK
    GLenum color_material_mode = 0x1602;        // GL_AMBIENT_AND_DIFFUSE
    Vec4 model_ambient{0.2f, 0.2f, 0.2f, 1};
    std::array<FglMaterial, 2> material{};      // front, back
    std::array<FglLight, kFglLights> lights{};
    bool operator==(const FglLighting&) const = default;
};

struct FglPolygon {  // GL_POLYGON_BIT
    bool cull = false;
    GLenum cull_face = 0x0405;  // GL_BACK
    bool operator==(const FglPolygon&) const = default;
};

struct FglTexEnv {
    GLenum mode = 0x2100;  // GL_MODULATE
    Vec4 color{0, 0, 0, 0};
    GLenum combine_rgb = 0x2100, combine_alpha = 0x2100;
    std::array<GLenum, 3> source_rgb{0x1702, 0x8578, 0x8576};    // TEXTURE, PREVIOUS, CONSTANT
    std::array<GLenum, 3> source_alpha{0x1702, 0x8578, 0x8576};
    std::array<GLenum, 3> operand_rgb{0x0300, 0x0300, 0x0302};   // SRC_COLOR, SRC_COLOR, SRC_ALPHA
    std::array<GLenum, 3> operand_alpha{0x0302, 0x0302, 0x0302}; // SRC_ALPHA
    bool operator==(const FglTexEnv&) const = default;
};

struct FglTexUnit {
    bool enabled_1d = false, enabled_2d = false, gen_s = false, gen_t = false;
    GLuint binding_1d = 0, binding_2d = 0;
    FglTexEnv env{};
    GLenum gen_mode_s = 0x2400, gen_mode_t = 0x2400;  // GL_EYE_LINEAR
    bool operator==(const FglTexUnit&) const = default;
};

struct FglTexture {  // GL_TEXTURE_BIT
    GLenum active = 0x84C0;  // GL_TEXTURE0
    std::array<FglTexUnit, kFglUnits> units{};
    bool operator==(const FglTexture&) const = default;
};

struct FglTransform {  // GL_TRANSFORM_BIT
    GLenum matrix_mode = 0x1700;  // GL_MODELVIEW
    bool normalize = false, rescale_normal = false;
    bool operator==(const FglTransform&) const = default;
};

struct FglViewport {  // GL_VIEWPORT_BIT
    std::array<GLint, 4> box{0, 0, 0, 0};  // x, y, width, height in pixels
    double near = 0, far = 1;
    bool operator==(const FglViewport&) const = default;
};

struct FglScissor {  // GL_SCISSOR_BIT
    bool enabled = false;
    std::array<GLint, 4> box{0, 0, 0, 0};
    bool operator==(const FglScissor&) const = default;
};

struct FglLine {  // GL_LINE_BIT
    float width = 1;  // pixels
    bool operator==(const FglLine&) const = default;
};

// Everything glPushAttrib can save.
struct FglServer {
    FglCurrent current;
    FglColorBuffer color;
    FglDepthBuffer depth;
    FglFog fog;
    FglLighting lighting;
    FglPolygon polygon;
    FglTexture texture;
    FglTransform transform;
    FglViewport viewport;
    FglScissor scissor;
    FglLine line;
    bool stencil_test = false;  // the demo only ever disables it
    bool operator==(const FglServer&) const = default;
};

// One client array (glVertexPointer and friends); the pointer is the caller's.
struct FglArray {
    bool enabled = false;
    GLint size = 4;
    GLenum type = 0x1406;  // GL_FLOAT
    GLsizei stride = 0;    // bytes; 0 means packed
    const void* pointer = nullptr;
    bool operator==(const FglArray&) const = default;
};

struct FglPixelStore {  // GL_CLIENT_PIXEL_STORE_BIT
    GLint pack_alignment = 4, unpack_alignment = 4, unpack_row_length = 0;
    bool operator==(const FglPixelStore&) const = default;
};

struct FglClientArrays {  // GL_CLIENT_VERTEX_ARRAY_BIT
    FglArray vertex{}, color{}, normal{};
    std::array<FglArray, kFglUnits> tex_coord{};
    GLenum client_active = 0x84C0;  // GL_TEXTURE0
    bool operator==(const FglClientArrays&) const = default;
};

// Everything glPushClientAttrib can save.
struct FglClient {
    FglPixelStore pixel_store;
    FglClientArrays arrays;
    bool operator==(const FglClient&) const = default;
};

struct FglMatrixStack {
    std::vector<Mat4> levels;  // levels.back() is the current matrix; never empty
    size_t max_depth;          // GL's maximum stack depth for this mode
};

struct FglAttribLevel {
    GLbitfield mask;
    FglServer saved;
};
struct FglClientLevel {
    GLbitfield mask;
    FglClient saved;
};

struct FglState {
    FglServer server;
    FglClient client;
    FglMatrixStack modelview, projection;
    std::array<FglMatrixStack, kFglUnits> texture_matrix;
    std::vector<FglAttribLevel> attrib_stack;
    std::vector<FglClientLevel> client_stack;
    GLenum error = 0;  // first error since the last glGetError (GL_NO_ERROR)
};

// The texture unit 0 draws with: its 2-D texture when GL_TEXTURE_2D is on (GL's
// precedence), else its 1-D one when GL_TEXTURE_1D is on, else 0; one_d tells which.
inline GLuint fgl_unit_texture(const FglTexUnit& unit, bool* one_d = nullptr) {
    const bool use_1d = !(unit.enabled_2d && unit.binding_2d) && unit.enabled_1d && unit.binding_1d;
    if (one_d) *one_d = use_1d;
    return use_1d ? unit.binding_1d : unit.enabled_2d ? unit.binding_2d : 0;
}

// The layer's one state record (defined in state.cpp).
FglState& fgl_state_record();
// Records err unless an earlier error is still unread (GL keeps the first).
void fgl_set_error(GLenum err);
// The matrix stack glMatrixMode currently selects.
FglMatrixStack& fgl_current_stack();
// With GL_COLOR_MATERIAL on, copies the current colour into the material fields
// glColorMaterial names (GL keeps them after the tracking is turned off).
void fgl_track_color_material();
