// The shadow of the ES context's settings the layer draws with. Values are
// compared bit for bit (memcmp), so a setting is skipped only when ES would be
// handed exactly what it already has.
#include "fixedgl/es_state.h"

#include <cstdint>
#include <cstring>

namespace {

// Units from 8 up have no slot here, so fgl_es_bind_texture sends their binds to ES every time.
constexpr int kUnits = 8;       // texture units the shadow follows (the layer uses two)
constexpr int kAttributes = 4;  // the generated programs' attribute locations

// kCaps comes last, so it equals the number of capabilities before it and sizes the caps array in
// EsShadow.
enum Cap { kBlend, kDepthTest, kScissorTest, kCullFace, kDither, kStencilTest, kCaps };

// Each field with a known flag: false means ES may hold anything.
template <class T>
struct Known {
    bool known = false;
    T value{};
    // True (and remembered) when value differs from what ES holds.
    bool update(const T& v) {
        // An unknown value counts as different, so the first update after a reset returns true.
        // Comparing bytes means 0.0f and -0.0f differ and cost one extra ES call, and that T must
        // have no padding, whose stray bytes could make equal values look different.
        if (known && std::memcmp(&value, &v, sizeof(T)) == 0) return false;
        known = true;
        std::memcpy(&value, &v, sizeof(T));
        return true;
    }
};

struct BlendFunc { GLenum f[4]; };
struct DepthRange { float n, f; };
struct ClearValues { std::array<float, 4> color; float depth; };
// Six 4-byte fields take 24 bytes with zero among them, which puts the 8-byte offset on its own
// alignment without a gap.
struct PointerKey { GLint size; GLenum type; GLint normalized; GLsizei stride; GLuint buffer, zero; uint64_t offset; };  // no padding

struct EsShadow {
    Known<bool> caps[kCaps];
    Known<std::array<bool, 4>> color_mask;
    Known<bool> depth_mask;
    Known<std::array<GLint, 4>> scissor, viewport;
    Known<DepthRange> depth_range;
    Known<BlendFunc> blend;
    Known<GLenum> depth_func, cull_face;
    Known<bool> line_width_one;
    Known<ClearValues> clear;
    Known<GLenum> active_unit;
    Known<GLuint> textures[kUnits];
    Known<GLuint> program;
    Known<GLuint> vertex_array, array_buffer, element_buffer;
    Known<bool> attribute_array[kAttributes];
    Known<PointerKey> attribute_pointer[kAttributes];
    Known<std::array<float, 4>> attribute_value[kAttributes];
};
// One shadow for the whole process, so it describes a single context. ES calls that change these
// settings without going through the functions below leave it out of date until fgl_es_forget.
EsShadow shadow;

int cap_index(GLenum cap) {
    switch (cap) {
    case GL_BLEND: return kBlend;
    case GL_DEPTH_TEST: return kDepthTest;
    case GL_SCISSOR_TEST: return kScissorTest;
    case GL_CULL_FACE: return kCullFace;
    case GL_DITHER: return kDither;
    case GL_STENCIL_TEST: return kStencilTest;
    default: return -1;
    }
}

void active_unit(int unit) {
    if (shadow.active_unit.update(GLenum(GL_TEXTURE0 + unit))) glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

}  // namespace

// Makes no ES call itself: every known flag becomes false, so the next use of each setter reaches
// ES.
void fgl_es_forget() { shadow = EsShadow{}; }

void fgl_es_enable(GLenum cap, bool on) {
    const int i = cap_index(cap);
    // A capability without a slot gives -1 and is passed to ES on every call.
    if (i >= 0 && !shadow.caps[i].update(on)) return;
    on ? glEnable(cap) : glDisable(cap);
}

void fgl_es_color_mask(const std::array<bool, 4>& m) {
    if (shadow.color_mask.update(m)) glColorMask(m[0], m[1], m[2], m[3]);
}

void fgl_es_depth_mask(bool on) {
    if (shadow.depth_mask.update(on)) glDepthMask(on);
}

void fgl_es_scissor(const std::array<GLint, 4>& b) {
    if (shadow.scissor.update(b)) glScissor(b[0], b[1], b[2], b[3]);
}

void fgl_es_viewport(const std::array<GLint, 4>& b) {
    if (shadow.viewport.update(b)) glViewport(b[0], b[1], b[2], b[3]);
}

void fgl_es_depth_range(float near_value, float far_value) {
    if (shadow.depth_range.update({near_value, far_value})) glDepthRangef(near_value, far_value);
}

void fgl_es_blend_func(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha) {
    if (shadow.blend.update({{src_rgb, dst_rgb, src_alpha, dst_alpha}}))
        glBlendFuncSeparate(src_rgb, dst_rgb, src_alpha, dst_alpha);
}

void fgl_es_depth_func(GLenum func) {
    if (shadow.depth_func.update(func)) glDepthFunc(func);
}

void fgl_es_cull_face(GLenum face) {
    if (shadow.cull_face.update(face)) glCullFace(face);
}

void fgl_es_line_width_one() {
    if (shadow.line_width_one.update(true)) glLineWidth(1);
}

void fgl_es_clear_values(const std::array<float, 4>& c, float depth) {
    const ClearValues v{c, depth};
    // Colour and depth form one key, so changing either sends both again.
    if (!shadow.clear.update(v)) return;
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepthf(depth);
}

void fgl_es_bind_texture(int unit, GLuint texture) {
    // The unit is selected even when the bind below is skipped, so texture calls made afterwards
    // act on this unit.
    active_unit(unit);
    if (unit < 0 || unit >= kUnits) return glBindTexture(GL_TEXTURE_2D, texture);
    if (shadow.textures[unit].update(texture)) glBindTexture(GL_TEXTURE_2D, texture);
}

// ES puts 0 in place of a deleted texture wherever the current context has it bound, and the
// shadow follows. With texture 5 on units 0 and 1, both slots become 0, so a new texture that is
// given the name 5 is really bound.
void fgl_es_texture_deleted(GLuint texture) {
    for (Known<GLuint>& t : shadow.textures)
        if (t.known && t.value == texture) t.value = 0;
}

void fgl_es_use_program(GLuint program) {
    if (shadow.program.update(program)) glUseProgram(program);
}

void fgl_es_program_deleted(GLuint program) {
    // A deleted program stays in use until another is; a new program may get its name.
    if (shadow.program.known && shadow.program.value == program) shadow.program.known = false;
}

// The element buffer, array enables and pointers belong to the vertex array, so they become
// unknown on a switch. The GL_ARRAY_BUFFER binding and the constant attribute values belong to the
// context and stay known.
void fgl_es_vertex_array(GLuint vertex_array) {
    if (!shadow.vertex_array.update(vertex_array)) return;
    glBindVertexArray(vertex_array);
    // What the vertex array holds is whatever it was left with.
    shadow.element_buffer.known = false;
    for (int i = 0; i < kAttributes; ++i) shadow.attribute_array[i].known = shadow.attribute_pointer[i].known = false;
}

void fgl_es_array_buffer(GLuint buffer) {
    if (shadow.array_buffer.update(buffer)) glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

// ES stores this binding in the current vertex array, so bind the vertex array first.
void fgl_es_element_buffer(GLuint buffer) {
    if (shadow.element_buffer.update(buffer)) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void fgl_es_attribute(GLuint location, const FglAttribSource& s) {
    // Location is unsigned, so a -1 for an attribute the program lacks arrives as a huge number
    // and is dropped here too.
    if (location >= kAttributes) return;
    if (shadow.attribute_array[location].update(s.array))
        s.array ? glEnableVertexAttribArray(location) : glDisableVertexAttribArray(location);
    // The remembered pointer is left alone here, so going back to the same array later needs only
    // the enable.
    if (!s.array) {
        if (shadow.attribute_value[location].update(s.value)) glVertexAttrib4fv(location, s.value.data());
        return;
    }
    // ES ties a pointer to the buffer bound at the time of the call, so fgl_es_array_buffer must
    // run first. The buffer is part of the key: the same layout at offset 16 in buffer 3 and then
    // in buffer 4 gives two keys, and the pointer is set again.
    const PointerKey pointer{s.size, s.type, s.normalized ? 1 : 0, s.stride, shadow.array_buffer.value, 0, uint64_t(s.offset)};
    if (shadow.attribute_pointer[location].update(pointer))
        glVertexAttribPointer(location, s.size, s.type, s.normalized ? GL_TRUE : GL_FALSE, s.stride,
                              reinterpret_cast<const void*>(s.offset));
}
