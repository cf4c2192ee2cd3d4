// Immediate mode, client arrays and the draw itself. glBegin/glEnd collects
// vertices with the current colour, normal and texture coordinate into vertex
// records; client arrays go to ES as they lie in memory (their bytes over the
// drawn range), or as vertex records where ES cannot read them as they stand and
// while a display list records them. Both reach ES through one stream buffer,
// replaced on every draw, and one vertex array object; quads are drawn through
// shared index buffers. Before each draw (and clear) the state record is applied
// to the ES context, which is sent only what it does not already hold.
#include "fixedgl/draw.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "fixedgl/enums_gl1.h"
#include "fixedgl/es_state.h"
#include "fixedgl/lists.h"
#include "fixedgl/matrix.h"
#include "fixedgl/shaders.h"
#include "fixedgl/textures.h"

namespace {

// An element buffer kept for one primitive shape.
struct Shape {
    GLuint buffer;
    GLenum mode;
    GLsizei count;
};
constexpr size_t kMaxShapes = 512;

// The ES objects the layer owns (0 until the first draw).
struct StreamObjects {
    GLuint vertex_array = 0, vertex_buffer = 0, index_buffer = 0;
    // Quads as triangles, the same for every draw of up to quad_capacity quads:
    // indices 4q+0,1,2 4q+0,2,3 (cut along v0-v2) and 4q+0,1,3 4q+1,2,3 (along v1-v3).
    GLuint quads_first = 0, quads_last = 0;
    int quad_capacity = 0;
    // The triangles of quad strips and polygons by mode, cut and vertex count.
    std::unordered_map<uint64_t, Shape> shaped_indices;
};
StreamObjects stream;

// glBegin .. glEnd in progress.
struct Immediate {
    bool inside = false;
    GLenum mode = 0;
    std::vector<FglVertex> vertices;
};
Immediate immediate;

// What each program's uniforms were last given (programs keep their uniforms
// between uses), so that a draw sends only the ones that changed.
struct LightUniforms {
    Vec4 ambient[kFglLights], diffuse[kFglLights], specular[kFglLights], position[kFglLights];
    float attenuation[kFglLights][3];
    Vec4 material[4];
    float shininess;
    Vec4 model_ambient;
};
template <class T>
struct Sent {
    bool known = false;
    T value{};
    bool update(const T& v) {  // true (and remembered) when v differs bit for bit
        if (known && std::memcmp(&value, &v, sizeof(T)) == 0) return false;
        known = true;
        std::memcpy(&value, &v, sizeof(T));
        return true;
    }
};
struct ProgramUniforms {
    Sent<Mat4> mvp, modelview, texture_matrix;
    Sent<std::array<float, 2>> fog_range;
    Sent<Vec4> fog_color, env_color;
    Sent<float> alpha_ref;
    Sent<int> sampler;
    Sent<std::array<float, 9>> normal_matrix;
    Sent<LightUniforms> lights;
};
std::unordered_map<GLuint, ProgramUniforms> uniforms_sent;  // by program name

void make_stream_objects() {
    if (stream.vertex_array) return;
    glGenVertexArrays(1, &stream.vertex_array);
    glGenBuffers(1, &stream.vertex_buffer);
    glGenBuffers(1, &stream.index_buffer);
    glGenBuffers(1, &stream.quads_first);
    glGenBuffers(1, &stream.quads_last);
    stream.quad_capacity = 0;
}

// The vertex array and stream buffer bound, attributes reading vertex records.
void bind_record_attributes() {
    fgl_es_vertex_array(stream.vertex_array);
    fgl_es_array_buffer(stream.vertex_buffer);
    auto attribute = [](GLuint location, int size, size_t offset) {
        FglAttribSource a;
        a.array = true;
        a.size = size;
        a.stride = GLsizei(sizeof(FglVertex));
        a.offset = offset;
        fgl_es_attribute(location, a);
    };
    attribute(kAttribPosition, 4, offsetof(FglVertex, position));
    attribute(kAttribColor, 4, offsetof(FglVertex, color));
    attribute(kAttribNormal, 3, offsetof(FglVertex, normal));
    attribute(kAttribTex0, 4, offsetof(FglVertex, tex0));
}

// Binds the element buffer that draws quads quads as triangles cut as split says
// (grown, both cuts, when a draw has more quads than it holds).
void bind_quad_indices(int quads, FglQuadSplit split) {
    if (quads > stream.quad_capacity) {
        int capacity = std::max(1024, stream.quad_capacity);
        while (capacity < quads) capacity *= 2;
        std::vector<uint32_t> first(size_t(capacity) * 6), last(size_t(capacity) * 6);
        for (uint32_t q = 0; q < uint32_t(capacity); ++q) {
            const uint32_t v = 4 * q;
            const uint32_t a[6] = {v, v + 1, v + 2, v, v + 2, v + 3}, b[6] = {v, v + 1, v + 3, v + 1, v + 2, v + 3};
            std::copy_n(a, 6, &first[q * 6]);
            std::copy_n(b, 6, &last[q * 6]);
        }
        fgl_es_element_buffer(stream.quads_first);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(first.size() * 4), first.data(), GL_STATIC_DRAW);
        fgl_es_element_buffer(stream.quads_last);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(last.size() * 4), last.data(), GL_STATIC_DRAW);
        stream.quad_capacity = capacity;
    }
    fgl_es_element_buffer(split == FglQuadSplit::first_vertex ? stream.quads_first : stream.quads_last);
}

// The settings clears and draws share: masks, scissor, viewport.
void apply_framebuffer_state(const FglServer& s) {
    fgl_es_color_mask(s.color.color_mask);
    fgl_es_depth_mask(s.depth.mask);
    fgl_es_enable(GL_SCISSOR_TEST, s.scissor.enabled);
    fgl_es_scissor(s.scissor.box);
    fgl_es_viewport(s.viewport.box);
    fgl_es_depth_range(float(s.viewport.near), float(s.viewport.far));
}

// lines_as_triangles: culling stays off (GL never culls lines).
void apply_draw_state(const FglState& state, bool lines_as_triangles) {
    const FglServer& s = state.server;
    apply_framebuffer_state(s);
    fgl_es_enable(GL_BLEND, s.color.blend);
    fgl_es_blend_func(s.color.blend_src_rgb, s.color.blend_dst_rgb, s.color.blend_src_alpha, s.color.blend_dst_alpha);
    fgl_es_enable(GL_DEPTH_TEST, s.depth.test);
    fgl_es_depth_func(s.depth.func);
    fgl_es_enable(GL_CULL_FACE, s.polygon.cull && !lines_as_triangles);
    fgl_es_cull_face(s.polygon.cull_face);
    fgl_es_enable(GL_DITHER, s.color.dither);
    fgl_es_enable(GL_STENCIL_TEST, s.stencil_test);
    fgl_es_line_width_one();  // wider lines are drawn as triangles (WebGL has only 1-pixel lines)
    fgl_es_bind_texture(0, fgl_unit_texture(s.texture.units[0]));
}

// The lights and the front material as uniforms (the demo lights one side only).
void apply_lighting(const FglServer& s, const Mat4& modelview, const FglProgram& p, ProgramUniforms& sent) {
    const FglLighting& l = s.lighting;
    std::array<float, 9> normal = fgl_normal_matrix(modelview);
    if (s.transform.rescale_normal && !s.transform.normalize) {
        // GL_RESCALE_NORMAL divides out the modelview's uniform scale: the factor is
        // one over the length of the inverse modelview's third row, which is the
        // normal matrix's third column. Normals that were not unit stay not unit.
        const float len = std::sqrt(normal[6] * normal[6] + normal[7] * normal[7] + normal[8] * normal[8]);
        if (len > 0)
            for (float& v : normal) v /= len;
    }
    if (sent.normal_matrix.update(normal)) glUniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, normal.data());
    LightUniforms u;
    std::memset(static_cast<void*>(&u), 0, sizeof u);  // compared byte for byte
    for (int i = 0; i < kFglLights; ++i) {
        const FglLight& light = l.lights[i];
        u.ambient[i] = light.ambient;
        u.diffuse[i] = light.diffuse;
        u.specular[i] = light.specular;
        u.position[i] = light.position;
        u.attenuation[i][0] = light.constant_attenuation;
        u.attenuation[i][1] = light.linear_attenuation;
        u.attenuation[i][2] = light.quadratic_attenuation;
    }
    const FglMaterial& m = l.material[0];
    u.material[0] = m.ambient;
    u.material[1] = m.diffuse;
    u.material[2] = m.specular;
    u.material[3] = m.emission;
    u.shininess = m.shininess;
    u.model_ambient = l.model_ambient;
    if (!sent.lights.update(u)) return;  // lights and material change seldom: all sent together
    glUniform4fv(p.light_ambient, kFglLights, u.ambient[0].data());
    glUniform4fv(p.light_diffuse, kFglLights, u.diffuse[0].data());
    glUniform4fv(p.light_specular, kFglLights, u.specular[0].data());
    glUniform4fv(p.light_position, kFglLights, u.position[0].data());
    glUniform3fv(p.light_attenuation, kFglLights, u.attenuation[0]);
    glUniform4fv(p.material, 4, u.material[0].data());
    glUniform1f(p.shininess, u.shininess);
    glUniform4fv(p.model_ambient, 1, u.model_ambient.data());
}

// Binds and fills the program for the state in force; false when none could be made.
bool apply_program(const FglState& state) {
    const FglServer& s = state.server;
    const GLuint texture = fgl_unit_texture(s.texture.units[0]);
    const GLenum format = fgl_texture_format(texture);
    const bool has_color = format != GL_ALPHA;
    const bool has_alpha = format == GL_RGBA || format == GL_ALPHA || format == GL_LUMINANCE_ALPHA;
    const FglProgram& p = fgl_program_for(
        fgl_shader_key(s, has_color, has_alpha, fgl_texture_clamp_bits(texture)));
    if (!p.program) return false;
    fgl_es_use_program(p.program);
    ProgramUniforms& sent = uniforms_sent[p.program];
    const Mat4& modelview = state.modelview.levels.back();
    const Mat4 mvp = fgl_multiply(state.projection.levels.back(), modelview);
    if (sent.mvp.update(mvp)) glUniformMatrix4fv(p.mvp, 1, GL_FALSE, mvp.data());
    if (p.modelview >= 0 && sent.modelview.update(modelview))
        glUniformMatrix4fv(p.modelview, 1, GL_FALSE, modelview.data());
    if (p.texture_matrix >= 0 && sent.texture_matrix.update(state.texture_matrix[0].levels.back()))
        glUniformMatrix4fv(p.texture_matrix, 1, GL_FALSE, state.texture_matrix[0].levels.back().data());
    if (p.fog_range >= 0 && sent.fog_range.update({s.fog.start, s.fog.end}))
        glUniform2f(p.fog_range, s.fog.start, s.fog.end);
    if (p.fog_color >= 0 && sent.fog_color.update(s.fog.color)) glUniform4fv(p.fog_color, 1, s.fog.color.data());
    if (p.alpha_ref >= 0 && sent.alpha_ref.update(s.color.alpha_ref)) glUniform1f(p.alpha_ref, s.color.alpha_ref);
    if (p.sampler >= 0 && sent.sampler.update(0)) glUniform1i(p.sampler, 0);
    if (p.env_color >= 0 && sent.env_color.update(s.texture.units[0].env.color))
        glUniform4fv(p.env_color, 1, s.texture.units[0].env.color.data());
    if (p.material >= 0) apply_lighting(s, modelview, p, sent);
    else if (p.normal_matrix >= 0) {  // texgen without lighting still needs eye-space normals
        const std::array<float, 9> normal = fgl_normal_matrix(modelview);
        if (sent.normal_matrix.update(normal)) glUniformMatrix3fv(p.normal_matrix, 1, GL_FALSE, normal.data());
    }
    return true;
}

// Component i of element index of a client array as a float (normalised integers
// map to 0..1 or -1..1 when normalise is set).
float read_component(const FglArray& a, int index, int i, bool normalise) {
    static const int sizes[] = {1, 1, 2, 2, 4, 4, 4};  // GL_BYTE .. GL_FLOAT
    const int element = a.type == GL_DOUBLE ? 8 : (a.type >= GL_BYTE && a.type <= GL_FLOAT ? sizes[a.type - GL_BYTE] : 4);
    const int stride = a.stride ? a.stride : a.size * element;
    const auto* p = static_cast<const unsigned char*>(a.pointer) + size_t(index) * stride + size_t(i) * element;
    auto read = [p](auto value) {
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    switch (a.type) {
    case GL_UNSIGNED_BYTE: return normalise ? read(uint8_t()) / 255.0f : read(uint8_t());
    case GL_BYTE: return normalise ? read(int8_t()) / 127.0f : read(int8_t());
    case GL_UNSIGNED_SHORT: return normalise ? read(uint16_t()) / 65535.0f : read(uint16_t());
    case GL_SHORT: return normalise ? read(int16_t()) / 32767.0f : read(int16_t());
    case GL_INT: return float(read(int32_t()));
    case GL_UNSIGNED_INT: return float(read(uint32_t()));
    case GL_DOUBLE: return float(read(double()));
    default: return read(float());
    }
}

Vec4 read_array(const FglArray& a, int index, Vec4 value, bool normalise) {
    for (int i = 0; i < a.size && i < 4; ++i) value[i] = read_component(a, index, i, normalise);
    return value;
}

FglVertex array_vertex(const FglState& state, int index) {
    const FglClientArrays& a = state.client.arrays;
    const FglCurrent& c = state.server.current;
    FglVertex v{{0, 0, 0, 1}, c.color, c.normal, c.tex_coord[0]};
    v.position = read_array(a.vertex, index, v.position, false);
    if (a.color.enabled) v.color = read_array(a.color, index, {0, 0, 0, 1}, true);
    if (a.tex_coord[0].enabled) v.tex0 = read_array(a.tex_coord[0], index, {0, 0, 0, 1}, false);
    if (a.normal.enabled) {
        FglArray n = a.normal;
        n.size = 3;
        const Vec4 r = read_array(n, index, {0, 0, 1, 0}, true);
        v.normal = {r[0], r[1], r[2]};
    }
    return v;
}

void emit_vertex(float x, float y, float z) {
    FGL_RECORD_OR_RUN(emit_vertex(x, y, z));
    FglState& s = fgl_state_record();
    if (!immediate.inside) return;  // outside glBegin a vertex does nothing
    const FglCurrent& c = s.server.current;
    immediate.vertices.push_back({{x, y, z, 1}, c.color, c.normal, c.tex_coord[0]});
}

bool valid_mode(GLenum mode) { return mode <= GL_POLYGON; }

}  // namespace

std::vector<uint32_t> fgl_triangulate(GLenum mode, int count, FglQuadSplit split, bool flat, GLenum* es_mode) {
    std::vector<uint32_t> indices;
    *es_mode = GL_TRIANGLES;
    if (flat && mode == GL_QUADS) split = FglQuadSplit::last_vertex;  // both triangles end on v3
    if (flat && mode == GL_QUAD_STRIP) {  // both triangles end on 2k+3, the quad's provoking vertex
        for (int k = 0; 2 * k + 3 < count; ++k)
            for (int i : {2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2, 2 * k, 2 * k + 3}) indices.push_back(uint32_t(i));
        return indices;
    }
    switch (mode) {
    case GL_QUADS:
        for (int q = 0; q + 3 < count; q += 4)
            for (int i : split == FglQuadSplit::first_vertex ? std::array{q, q + 1, q + 2, q, q + 2, q + 3}
                                                             : std::array{q, q + 1, q + 3, q + 1, q + 2, q + 3})
                indices.push_back(uint32_t(i));
        break;
    case GL_QUAD_STRIP:  // quad k is 2k, 2k+1, 2k+3, 2k+2 in polygon order
        for (int k = 0; 2 * k + 3 < count; ++k) {
            const int a = 2 * k, b = 2 * k + 1, c = 2 * k + 3, d = 2 * k + 2;
            for (int i : split == FglQuadSplit::first_vertex ? std::array{a, b, c, a, c, d} : std::array{a, b, d, b, c, d})
                indices.push_back(uint32_t(i));
        }
        break;
    case GL_POLYGON:  // a fan about vertex 0, each triangle turned to end on vertex 0
        for (int i = 1; i + 1 < count; ++i)
            for (int j : {i, i + 1, 0}) indices.push_back(uint32_t(j));
        break;
    default:
        *es_mode = mode;
        for (int i = 0; i < count; ++i) indices.push_back(uint32_t(i));
    }
    return indices;
}

namespace {

// Draws count vertices of mode, already in the array buffer as the bound
// attributes read them (vertex i at index i), with the program in force: ES's own
// modes straight from the buffer, quads through the shared quad indices, quad
// strips and polygons through indices made for the draw.
void draw_uploaded(GLenum mode, int count, FglQuadSplit split, bool flat) {
    if (mode == GL_QUADS) {
        const int quads = count / 4;
        if (quads == 0) return;
        bind_quad_indices(quads, flat ? FglQuadSplit::last_vertex : split);  // flat: both triangles end on v3
        glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
        return;
    }
    if (mode != GL_QUAD_STRIP && mode != GL_POLYGON) {
        glDrawArrays(mode, 0, GLsizei(count));
        return;
    }
    // Quad strips and polygons: their indices depend on the count and the cut
    // only, and the show draws few different ones (display lists replay the same
    // each frame), so each is made once and kept.
    const uint64_t key = uint64_t(mode) << 40 | uint64_t(split == FglQuadSplit::last_vertex) << 33 |
                         uint64_t(flat) << 32 | uint32_t(count);
    auto kept = stream.shaped_indices.find(key);
    if (kept == stream.shaped_indices.end()) {
        GLenum es_mode;
        const std::vector<uint32_t> indices = fgl_triangulate(mode, count, split, flat, &es_mode);
        GLuint buffer = stream.index_buffer;  // beyond kMaxShapes: streamed each time
        if (stream.shaped_indices.size() < kMaxShapes) glGenBuffers(1, &buffer);
        fgl_es_element_buffer(buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     buffer == stream.index_buffer ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        const Shape shape{buffer, es_mode, GLsizei(indices.size())};
        if (buffer == stream.index_buffer) {
            if (shape.count) glDrawElements(shape.mode, shape.count, GL_UNSIGNED_INT, nullptr);
            return;
        }
        kept = stream.shaped_indices.emplace(key, shape).first;
    }
    const Shape& shape = kept->second;
    if (shape.count == 0) return;
    fgl_es_element_buffer(shape.buffer);
    glDrawElements(shape.mode, shape.count, GL_UNSIGNED_INT, nullptr);
}

// Draws vertices in mode through ES with the state in force; culling is left off
// for triangles that stand in for lines (GL never culls lines).
void draw_es(GLenum mode, const std::vector<FglVertex>& vertices, FglQuadSplit split, bool lines_as_triangles) {
    if (vertices.empty()) return;
    const FglState& state = fgl_state_record();
    make_stream_objects();
    apply_draw_state(state, lines_as_triangles);
    if (!apply_program(state)) return;
    bind_record_attributes();
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(FglVertex)), vertices.data(), GL_STREAM_DRAW);
    draw_uploaded(mode, int(vertices.size()), split, state.server.lighting.shade_model == GL_FLAT);
}

// ---- Client arrays straight to ES ------------------------------------------------

// Bytes of one component of a client array type ES reads as it stands; 0 for the
// types it does not (doubles, 32-bit integers), which go through vertex records.
int es_type_bytes(GLenum type) {
    switch (type) {
    case GL_FLOAT: return 4;
    case GL_UNSIGNED_BYTE: case GL_BYTE: return 1;
    case GL_UNSIGNED_SHORT: case GL_SHORT: return 2;
    default: return 0;
    }
}

// Bytes copied for the draw (reused from draw to draw).
std::vector<unsigned char> staging;

// Client arrays drawn as they lie in the caller's memory: the bytes of the
// enabled arrays over vertices lo..hi (spans that overlap, as interleaved
// arrays do, copied once) go into the stream buffer, and ES reads each array
// with its own size, type and stride, which converts exactly as the vertex
// records would (floats as they are; colours and normals of integer types
// normalised); a disabled array reads the current value. order: count vertex
// indices (lo..hi) in drawing order, null for lo, lo + 1, ... False, having
// drawn nothing, when the arrays need the records' path (a type or stride ES
// does not take, wide lines).
bool draw_client_arrays(GLenum mode, int lo, int hi, const uint32_t* order, int count) {
    const FglState& state = fgl_state_record();
    const FglClientArrays& a = state.client.arrays;
    const FglCurrent& c = state.server.current;
    if ((mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP) &&
        std::max(1.0f, std::round(state.server.line.width)) > 1)
        return false;
    struct Use {
        const FglArray* array;
        GLuint location;
        GLint size;
        bool normalized;
        const unsigned char* begin;  // vertex lo's first byte
        size_t stride, bytes;        // bytes from vertex lo to the end of vertex hi
    };
    Use uses[4];
    int n_uses = 0;
    auto use = [&](const FglArray& array, GLuint location, GLint size, bool normalized) {
        const int component = es_type_bytes(array.type);
        if (!component || !array.pointer) return false;
        const size_t element = size_t(size) * size_t(component);
        const size_t stride = array.stride ? size_t(array.stride) : element;
        // ES wants strides up to 255 bytes (WebGL's bound) and offsets and strides
        // in whole components.
        if (stride > 255 || stride % size_t(component) != 0 ||
            reinterpret_cast<uintptr_t>(array.pointer) % size_t(component) != 0)
            return false;
        const auto* begin = static_cast<const unsigned char*>(array.pointer) + size_t(lo) * stride;
        uses[n_uses++] = {&array, location, size, normalized && array.type != GL_FLOAT, begin, stride,
                          size_t(hi - lo) * stride + element};
        return true;
    };
    if (!use(a.vertex, kAttribPosition, a.vertex.size, false)) return false;
    if (a.color.enabled && !use(a.color, kAttribColor, a.color.size, true)) return false;
    if (a.normal.enabled && !use(a.normal, kAttribNormal, 3, true)) return false;
    if (a.tex_coord[0].enabled && !use(a.tex_coord[0], kAttribTex0, a.tex_coord[0].size, false)) return false;

    // Spans in address order; one that overlaps or touches the one before joins it.
    int by_address[4];
    for (int i = 0; i < n_uses; ++i) by_address[i] = i;
    for (int i = 1; i < n_uses; ++i)  // at most four: an insertion sort
        for (int j = i; j > 0 && uses[by_address[j]].begin < uses[by_address[j - 1]].begin; --j)
            std::swap(by_address[j], by_address[j - 1]);
    size_t offsets[4];
    size_t total = 0;
    const unsigned char *span_begin = nullptr, *span_end = nullptr;
    size_t span_offset = 0;
    struct Copy { const unsigned char* from; size_t bytes, to; };
    Copy copies[4];
    int n_copies = 0;
    for (int k = 0; k < n_uses; ++k) {
        const Use& u = uses[by_address[k]];
        if (span_begin && u.begin <= span_end) {
            span_end = std::max(span_end, u.begin + u.bytes);
            copies[n_copies - 1].bytes = size_t(span_end - span_begin);
        } else {
            total = (total + 3) & ~size_t(3);  // each span starts on a 4-byte boundary
            span_begin = u.begin;
            span_end = u.begin + u.bytes;
            span_offset = total;
            copies[n_copies++] = {span_begin, size_t(span_end - span_begin), span_offset};
        }
        offsets[by_address[k]] = span_offset + size_t(u.begin - span_begin);
        total = span_offset + copies[n_copies - 1].bytes;
    }
    for (int i = 0; i < n_uses; ++i)
        if (offsets[i] % size_t(es_type_bytes(uses[i].array->type)) != 0) return false;

    make_stream_objects();
    apply_draw_state(state, false);
    if (!apply_program(state)) return true;
    staging.resize(total);
    for (int i = 0; i < n_copies; ++i) std::memcpy(staging.data() + copies[i].to, copies[i].from, copies[i].bytes);
    fgl_es_vertex_array(stream.vertex_array);
    fgl_es_array_buffer(stream.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), staging.data(), GL_STREAM_DRAW);
    bool bound[4] = {false, false, false, false};
    for (int i = 0; i < n_uses; ++i) {
        FglAttribSource source;
        source.array = true;
        source.size = uses[i].size;
        source.type = uses[i].array->type;
        source.normalized = uses[i].normalized;
        source.stride = GLsizei(uses[i].stride);
        source.offset = offsets[i];
        fgl_es_attribute(uses[i].location, source);
        bound[uses[i].location] = true;
    }
    auto constant = [&](GLuint location, const Vec4& value) {
        if (bound[location]) return;
        FglAttribSource source;
        source.value = value;
        fgl_es_attribute(location, source);
    };
    constant(kAttribColor, c.color);
    constant(kAttribNormal, {c.normal[0], c.normal[1], c.normal[2], 1});
    constant(kAttribTex0, c.tex_coord[0]);

    const bool flat = state.server.lighting.shade_model == GL_FLAT;
    if (!order) {
        draw_uploaded(mode, count, FglQuadSplit::last_vertex, flat);
        return true;
    }
    // Indexed: the drawing order through the primitive conversion, relative to lo.
    GLenum es_mode = mode;
    std::vector<uint32_t> indices;
    if (mode == GL_QUADS || mode == GL_QUAD_STRIP || mode == GL_POLYGON) {
        const std::vector<uint32_t> steps = fgl_triangulate(mode, count, FglQuadSplit::last_vertex, flat, &es_mode);
        indices.reserve(steps.size());
        for (uint32_t k : steps) indices.push_back(order[k] - uint32_t(lo));
    } else {
        indices.reserve(size_t(count));
        for (int k = 0; k < count; ++k) indices.push_back(order[k] - uint32_t(lo));
    }
    if (indices.empty()) return true;
    fgl_es_element_buffer(stream.index_buffer);
    if (hi - lo <= 0xFFFF) {  // half the bytes to send
        static std::vector<uint16_t> shorts;
        shorts.assign(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shorts.size() * sizeof(uint16_t)), shorts.data(),
                     GL_STREAM_DRAW);
        glDrawElements(es_mode, GLsizei(shorts.size()), GL_UNSIGNED_SHORT, nullptr);
        return true;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(es_mode, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
    return true;
}

// m's inverse (double precision internally); false when m is singular.
bool invert(const Mat4& m, Mat4* out) {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c * 4 + r];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        if (std::abs(a[pivot][c]) < 1e-12) return false;
        std::swap(a[c], a[pivot]);
        const double k = a[c][c];
        for (double& v : a[c]) v /= k;
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                const double f = a[r][c];
                for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
            }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) (*out)[c * 4 + r] = float(a[r][c + 4]);
    return true;
}

// True when a point with these fractional pixel coordinates lies inside the
// diamond |x - 0.5| + |y - 0.5| < 0.5 of the pixel that holds it.
bool inside_diamond(float fx, float fy) {
    return std::abs(fx - 0.5f) + std::abs(fy - 0.5f) < 0.5f;
}

// The pixel columns (along the major axis, in window pixels) that a one-pixel
// segment from major coordinate u0 to u1 (u0 < u1) covers by the diamond-exit
// rule: the first column is drawn when the segment starts before its centre or
// inside its diamond (it leaves the diamond); the last when the segment passes
// its centre and does not end inside its diamond. v0, v1 are the minor
// coordinates at the ends. Returns false when no column is drawn.
bool diamond_exit_columns(float u0, float v0, float u1, float v1, int* first, int* last) {
    const float k0 = std::floor(u0), k1 = std::floor(u1);
    const float f0 = u0 - k0, f1 = u1 - k1;
    const bool start = f0 <= 0.5f || inside_diamond(f0, v0 - std::floor(v0));
    const bool end = f1 > 0.5f && !inside_diamond(f1, v1 - std::floor(v1));
    *first = int(k0) + (start ? 0 : 1);
    *last = int(k1) - (end ? 0 : 1);
    return *first <= *last;
}

// Lines wider than one pixel as GL rasterises them: the columns (rows for a
// y-major segment) of the one-pixel line, each widened to width pixels across
// the minor axis. Each segment becomes a parallelogram whose ends sit on the
// pixel edges of its first and last column (moved along the segment), reaching
// width / 2 pixels either side of it across the minor axis. The corners are moved
// in clip space and carried back to object space through the inverse of
// projection x modelview, so the generated shaders draw them like any vertex (fog
// and lighting see the eye-space point of the corner).
void draw_wide_lines(GLenum mode, const std::vector<FglVertex>& vertices, float width) {
    const FglState& state = fgl_state_record();
    std::vector<std::pair<size_t, size_t>> segments;
    const size_t n = vertices.size();
    if (mode == GL_LINES)
        for (size_t i = 0; i + 1 < n; i += 2) segments.emplace_back(i, i + 1);
    else if (n >= 2) {
        for (size_t i = 0; i + 1 < n; ++i) segments.emplace_back(i, i + 1);
        if (mode == GL_LINE_LOOP) segments.emplace_back(n - 1, 0);
    }
    const Mat4 mvp = fgl_multiply(state.projection.levels.back(), state.modelview.levels.back());
    Mat4 inverse;
    if (!invert(mvp, &inverse)) return;  // everything projects onto a plane: GL draws nothing wider either
    const auto& box = state.server.viewport.box;
    if (box[2] <= 0 || box[3] <= 0) return;
    const float half = width / 2;
    std::vector<FglVertex> triangles;
    for (const auto& [ia, ib] : segments) {
        const FglVertex &a = vertices[ia], &b = vertices[ib];
        const Vec4 ca = fgl_transform(mvp, a.position), cb = fgl_transform(mvp, b.position);
        if (ca[3] <= 0 || cb[3] <= 0) continue;  // behind the eye: not clipped here, left out
        // Window coordinates of the ends, in pixels.
        const float xa = (ca[0] / ca[3] + 1) * 0.5f * float(box[2]) + float(box[0]);
        const float ya = (ca[1] / ca[3] + 1) * 0.5f * float(box[3]) + float(box[1]);
        const float xb = (cb[0] / cb[3] + 1) * 0.5f * float(box[2]) + float(box[0]);
        const float yb = (cb[1] / cb[3] + 1) * 0.5f * float(box[3]) + float(box[1]);
        const float dx = xb - xa, dy = yb - ya;
        if (dx == 0 && dy == 0) continue;  // leaves every diamond it touches inside it
        const bool x_major = std::abs(dx) >= std::abs(dy);
        // Along the major axis, mirrored so that it runs toward +u (pixel centres stay at k + 0.5).
        const float sign = (x_major ? dx : dy) < 0 ? -1.0f : 1.0f;
        const float ua = sign * (x_major ? xa : ya), ub = sign * (x_major ? xb : yb);
        const float va = x_major ? ya : xa, vb = x_major ? yb : xb;
        int first = 0, last = 0;
        if (!diamond_exit_columns(ua, va, ub, vb, &first, &last)) continue;
        // The ends on the pixel edges, as window-space fractions of the segment, then
        // as clip-space fractions (perspective divides by the interpolated w).
        auto clip_at = [&](float u) {
            const float t = (u - ua) / (ub - ua);
            const float s = t * ca[3] / (t * ca[3] + (1 - t) * cb[3]);
            return Vec4{ca[0] + s * (cb[0] - ca[0]), ca[1] + s * (cb[1] - ca[1]),
                        ca[2] + s * (cb[2] - ca[2]), ca[3] + s * (cb[3] - ca[3])};
        };
        const Vec4 pa = clip_at(float(first)), pb = clip_at(float(last + 1));
        // The offset in normalised device units (2 / viewport size a pixel).
        float ox = 0, oy = 0;
        if (x_major) oy = half * 2 / float(box[3]);
        else ox = half * 2 / float(box[2]);
        auto corner = [&](const FglVertex& v, const Vec4& clip, float side) {
            FglVertex c = v;
            const Vec4 moved{clip[0] + side * ox * clip[3], clip[1] + side * oy * clip[3], clip[2], clip[3]};
            c.position = fgl_transform(inverse, moved);
            return c;
        };
        const FglVertex a0 = corner(a, pa, -1), a1 = corner(a, pa, 1), b0 = corner(b, pb, -1), b1 = corner(b, pb, 1);
        // Both triangles end on a corner of b, the line's provoking vertex under flat shading.
        for (const FglVertex* v : {&a0, &a1, &b0, &a1, &b1, &b0}) triangles.push_back(*v);
    }
    draw_es(GL_TRIANGLES, triangles, FglQuadSplit::first_vertex, true);
}

// True when a vertex's clip coordinates lie outside -w <= x, y, z <= w.
bool any_outside_view(const std::vector<FglVertex>& vertices) {
    const FglState& state = fgl_state_record();
    const Mat4 mvp = fgl_multiply(state.projection.levels.back(), state.modelview.levels.back());
    for (const FglVertex& v : vertices) {
        const Vec4 c = fgl_transform(mvp, v.position);
        if (!(std::abs(c[0]) <= c[3] && std::abs(c[1]) <= c[3] && std::abs(c[2]) <= c[3])) return true;
    }
    return false;
}

}  // namespace

void fgl_draw_vertices(GLenum mode, const std::vector<FglVertex>& vertices, FglQuadSplit split) {
    // Non-antialiased lines are as wide as the width rounded to whole pixels (at least one).
    const float width = std::max(1.0f, std::round(fgl_state_record().server.line.width));
    if ((mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP) && width > 1)
        return draw_wide_lines(mode, vertices, width);
    draw_es(mode, vertices, split, false);
}

void fgl_release_gl_objects() {
    if (stream.vertex_array) {
        glDeleteVertexArrays(1, &stream.vertex_array);
        const GLuint buffers[] = {stream.vertex_buffer, stream.index_buffer, stream.quads_first, stream.quads_last};
        glDeleteBuffers(4, buffers);
        for (const auto& [key, shape] : stream.shaped_indices) glDeleteBuffers(1, &shape.buffer);
    }
    stream = {};
    uniforms_sent.clear();
    fgl_release_programs();
    fgl_forget_textures();
    fgl_es_forget();
}

// ---- Immediate mode ----------------------------------------------------------------

void fgl_begin(GLenum mode) {
    FGL_RECORD_OR_RUN(fgl_begin(mode));
    if (immediate.inside) return fgl_set_error(GL_INVALID_OPERATION);
    if (!valid_mode(mode)) return fgl_set_error(GL_INVALID_ENUM);
    immediate.inside = true;
    immediate.mode = mode;
    immediate.vertices.clear();
}

void fgl_end() {
    FGL_RECORD_OR_RUN(fgl_end());
    if (!immediate.inside) return fgl_set_error(GL_INVALID_OPERATION);
    immediate.inside = false;
    // Mesa cuts GL_QUADS along v1-v3 when they come from a display list, as it cuts
    // quads from client arrays, and when any vertex of the glBegin/glEnd lies outside
    // the view volume (its clipping stage cuts them so); other direct quads
    // (GL_COMPILE_AND_EXECUTE's too) and quad strips along v0-v2. The quads_in_lists
    // and chrome_ring pictures read all three cases back.
    const bool v1_v3 = immediate.mode == GL_QUADS && (fgl_replaying() || any_outside_view(immediate.vertices));
    fgl_draw_vertices(immediate.mode, immediate.vertices,
                      v1_v3 ? FglQuadSplit::last_vertex : FglQuadSplit::first_vertex);
}

void fgl_vertex3f(GLfloat x, GLfloat y, GLfloat z) { emit_vertex(x, y, z); }
void fgl_vertex2f(GLfloat x, GLfloat y) { emit_vertex(x, y, 0); }
void fgl_vertex2i(GLint x, GLint y) { emit_vertex(GLfloat(x), GLfloat(y), 0); }

void fgl_color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    FGL_RECORD_OR_RUN(fgl_color4f(r, g, b, a));
    fgl_state_record().server.current.color = {r, g, b, a};
    fgl_track_color_material();
}
void fgl_color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { fgl_color4f(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
void fgl_color4ubv(const GLubyte* rgba) { fgl_color4ub(rgba[0], rgba[1], rgba[2], rgba[3]); }
void fgl_tex_coord2f(GLfloat s, GLfloat t) {
    FGL_RECORD_OR_RUN(fgl_tex_coord2f(s, t));
    fgl_state_record().server.current.tex_coord[0] = {s, t, 0, 1};
}
void fgl_tex_coord2i(GLint s, GLint t) { fgl_tex_coord2f(GLfloat(s), GLfloat(t)); }
void fgl_normal3f(GLfloat x, GLfloat y, GLfloat z) {
    FGL_RECORD_OR_RUN(fgl_normal3f(x, y, z));
    fgl_state_record().server.current.normal = {x, y, z};
}

// ---- Client arrays -------------------------------------------------------------------

namespace {
void set_pointer(FglArray& a, GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    if (size < 1 || size > 4 || stride < 0) return fgl_set_error(GL_INVALID_VALUE);
    a.size = size;
    a.type = type;
    a.stride = stride;
    a.pointer = pointer;
}
}  // namespace

void fgl_vertex_pointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    set_pointer(fgl_state_record().client.arrays.vertex, size, type, stride, pointer);
}
void fgl_color_pointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    set_pointer(fgl_state_record().client.arrays.color, size, type, stride, pointer);
}
void fgl_tex_coord_pointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    FglClientArrays& a = fgl_state_record().client.arrays;
    set_pointer(a.tex_coord[a.client_active - GL_TEXTURE0_ARB], size, type, stride, pointer);
}
void fgl_normal_pointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    set_pointer(fgl_state_record().client.arrays.normal, 3, type, stride, pointer);
}

void fgl_draw_arrays(GLenum mode, GLint first, GLsizei count) {
    if (!valid_mode(mode)) return fgl_set_error(GL_INVALID_ENUM);
    if (first < 0 || count < 0) return fgl_set_error(GL_INVALID_VALUE);
    const FglState& s = fgl_state_record();
    if (!s.client.arrays.vertex.enabled || !s.client.arrays.vertex.pointer) return;  // GL draws nothing
    if (count == 0) return;
    if (!fgl_compiling() && draw_client_arrays(mode, first, first + count - 1, nullptr, count)) return;
    std::vector<FglVertex> vertices;
    vertices.reserve(size_t(count));
    for (GLsizei i = 0; i < count; ++i) vertices.push_back(array_vertex(s, first + i));
    // In a list the arrays are read now, as GL reads them when it compiles the call.
    FGL_RECORD_OR_RUN(fgl_draw_vertices(mode, vertices, FglQuadSplit::last_vertex));
    fgl_draw_vertices(mode, vertices, FglQuadSplit::last_vertex);
}

void fgl_draw_elements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    if (!valid_mode(mode)) return fgl_set_error(GL_INVALID_ENUM);
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT)
        return fgl_set_error(GL_INVALID_ENUM);
    if (count < 0) return fgl_set_error(GL_INVALID_VALUE);
    const FglState& s = fgl_state_record();
    if (!s.client.arrays.vertex.enabled || !s.client.arrays.vertex.pointer || !indices) return;
    if (count == 0) return;
    if (!fgl_compiling()) {
        std::vector<uint32_t> order(static_cast<size_t>(count));
        for (GLsizei i = 0; i < count; ++i) {
            if (type == GL_UNSIGNED_BYTE) order[size_t(i)] = static_cast<const uint8_t*>(indices)[i];
            else if (type == GL_UNSIGNED_SHORT) order[size_t(i)] = static_cast<const uint16_t*>(indices)[i];
            else order[size_t(i)] = static_cast<const uint32_t*>(indices)[i];
        }
        const auto [lo, hi] = std::minmax_element(order.begin(), order.end());
        // Within ES's reach (indices as ints): the arrays go to ES as they stand.
        if (*hi <= uint32_t(INT32_MAX) && draw_client_arrays(mode, int(*lo), int(*hi), order.data(), count)) return;
    }
    std::vector<FglVertex> vertices;
    vertices.reserve(size_t(count));
    for (GLsizei i = 0; i < count; ++i) {
        int index;
        if (type == GL_UNSIGNED_BYTE) index = static_cast<const uint8_t*>(indices)[i];
        else if (type == GL_UNSIGNED_SHORT) index = static_cast<const uint16_t*>(indices)[i];
        else index = int(static_cast<const uint32_t*>(indices)[i]);
        vertices.push_back(array_vertex(s, index));
    }
    FGL_RECORD_OR_RUN(fgl_draw_vertices(mode, vertices, FglQuadSplit::last_vertex));
    fgl_draw_vertices(mode, vertices, FglQuadSplit::last_vertex);
}

// ---- Clear -----------------------------------------------------------------------------

void fgl_clear(GLbitfield mask) {
    FGL_RECORD_OR_RUN(fgl_clear(mask));
    const FglServer& s = fgl_state_record().server;
    apply_framebuffer_state(s);
    fgl_es_clear_values(s.color.clear_color, float(s.depth.clear));
    glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

// ---- Interleaved and locked arrays ---------------------------------------------------------

void fgl_interleaved_arrays(GLenum format, GLsizei stride, const GLvoid* pointer) {
    if (format != GL_T2F_N3F_V3F) return fgl_set_error(GL_INVALID_ENUM);  // the one layout the demo uses
    if (stride < 0) return fgl_set_error(GL_INVALID_VALUE);
    constexpr GLsizei kPacked = 8 * sizeof(float);  // s t, nx ny nz, x y z
    if (stride == 0) stride = kPacked;
    const auto* base = static_cast<const unsigned char*>(pointer);
    // As GL defines it: the layout's arrays on, colour off, the texture
    // coordinates of the client active unit.
    fgl_disable_client_state(GL_COLOR_ARRAY);
    fgl_enable_client_state(GL_TEXTURE_COORD_ARRAY);
    fgl_tex_coord_pointer(2, GL_FLOAT, stride, base);
    fgl_enable_client_state(GL_NORMAL_ARRAY);
    fgl_normal_pointer(GL_FLOAT, stride, base + 2 * sizeof(float));
    fgl_enable_client_state(GL_VERTEX_ARRAY);
    fgl_vertex_pointer(3, GL_FLOAT, stride, base + 5 * sizeof(float));
}

void fgl_lock_arrays_ext(GLint first, GLsizei count) {
    if (first < 0 || count <= 0) fgl_set_error(GL_INVALID_VALUE);
}
void fgl_unlock_arrays_ext() {}
