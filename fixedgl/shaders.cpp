// Generates the GLSL ES 3.00 pair that does what the fixed-function pipeline
// would do for a shader key: transform, vertex colour, the unit-0 texture
// environment, linear fog and the alpha test. Fog uses the eye-space distance
// |z_eye| and is evaluated per fragment (linear fog interpolates exactly).
#include "fixedgl/shaders.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixedgl/enums_gl1.h"
#include "fixedgl/es_state.h"

namespace {

constexpr GLenum kAddSigned = 0x8574, kSubtract = 0x84E7;  // GL_ADD_SIGNED, GL_SUBTRACT

struct CachedProgram {
    FglShaderKey key;
    FglProgram program;
};
std::vector<CachedProgram> programs;  // few keys per show: a linear search is enough

// Per-vertex lighting in eye space, as the fixed-function pipeline lights:
// emission + ambient * model ambient + for each light attenuation * (ambient +
// max(N.L, 0) * diffuse + (N.L > 0) * max(N.H, 0)^shininess * specular), with the
// viewer at infinity (H = L + (0, 0, 1) normalised). Light positions are already
// in eye space; w = 0 is a direction, otherwise a point whose distance attenuates.
std::string lighting_source(const FglShaderKey& key) {
    static const char* const tracked[] = {"", "ma = a_color; md = a_color;\n", "md = a_color;\n",
                                          "ma = a_color;\n", "me = a_color;\n", "ms = a_color;\n"};
    std::string s = "  vec3 n = u_normal_matrix * a_normal;\n";
    if (key.normalize) s += "  n = normalize(n);\n";
    s += "  vec3 eye = eye4.xyz / eye4.w;\n"
         "  vec4 ma = u_material[0], md = u_material[1], ms = u_material[2], me = u_material[3];\n  ";
    s += tracked[key.color_material];
    s += "  vec3 c = me.rgb + ma.rgb * u_model_ambient.rgb;\n";
    for (int i = 0; i < kFglLights; ++i) {
        if (!(key.lights >> i & 1)) continue;
        const std::string k = "[" + std::to_string(i) + "]";
        s += "  {\n    vec4 p = u_light_position" + k + ";\n    vec3 l = normalize(p.xyz);\n    float att = 1.0;\n"
             "    if (p.w != 0.0) {\n      vec3 d = p.xyz / p.w - eye;\n      float r = length(d);\n      l = d / r;\n"
             "      vec3 k = u_light_attenuation" + k + ";\n      att = 1.0 / (k.x + k.y * r + k.z * r * r);\n    }\n"
             "    float nl = max(dot(n, l), 0.0);\n"
             "    vec3 term = ma.rgb * u_light_ambient" + k + ".rgb + nl * md.rgb * u_light_diffuse" + k + ".rgb;\n"
             "    if (nl > 0.0) {\n      float nh = max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0);\n"
             "      float f = u_shininess == 0.0 ? 1.0 : pow(nh, u_shininess);\n"
             "      term += f * ms.rgb * u_light_specular" + k + ".rgb;\n    }\n"
             "    c += att * term;\n  }\n";
    }
    return s + "  v_color = vec4(clamp(c, 0.0, 1.0), clamp(md.a, 0.0, 1.0));\n";
}

// Sphere and reflection maps from the eye-space unit vector to the vertex u and
// the eye-space normal n, unit length only under GL_NORMALIZE (GL takes it as
// transformed, as Mesa does): r = u - 2 n (n.u); the sphere map takes
// r.xy / m + 1/2 with m = 2 |r + (0, 0, 1)|, the reflection map r itself.
std::string texgen_source(const FglShaderKey& key) {
    std::string s = "  vec4 tc = a_tex0;\n";
    if (!key.gen_s && !key.gen_t) return s;
    s += "  vec3 gu = normalize(eye4.xyz / eye4.w);\n  vec3 gn = u_normal_matrix * a_normal;\n" +
         std::string(key.normalize ? "  gn = normalize(gn);\n" : "") +
         "  vec3 gr = gu - 2.0 * gn * dot(gn, gu);\n"
         "  float gm = 2.0 * length(gr + vec3(0.0, 0.0, 1.0));\n";
    static const char* const s_by_mode[] = {"", "gr.x / gm + 0.5", "gr.x"};
    static const char* const t_by_mode[] = {"", "gr.y / gm + 0.5", "gr.y"};
    if (key.gen_s) s += std::string("  tc.s = ") + s_by_mode[key.gen_s] + ";\n";
    if (key.gen_t) s += std::string("  tc.t = ") + t_by_mode[key.gen_t] + ";\n";
    return s;
}

std::string vertex_source(const FglShaderKey& key) {
    const std::string flat = key.flat ? "flat " : "";
    std::string s = "#version 300 es\n"
                    "uniform mat4 u_mvp;\nuniform mat4 u_modelview;\nuniform mat4 u_texture_matrix;\n"
                    "uniform mat3 u_normal_matrix;\nuniform vec4 u_light_ambient[8];\nuniform vec4 u_light_diffuse[8];\n"
                    "uniform vec4 u_light_specular[8];\nuniform vec4 u_light_position[8];\n"
                    "uniform vec3 u_light_attenuation[8];\nuniform vec4 u_material[4];\nuniform float u_shininess;\n"
                    "uniform vec4 u_model_ambient;\n"
                    "layout(location = 0) in vec4 a_position;\nlayout(location = 1) in vec4 a_color;\n"
                    "layout(location = 2) in vec3 a_normal;\nlayout(location = 3) in vec4 a_tex0;\n" +
                    flat + "out vec4 v_color;\nout vec4 v_tex0;\nout float v_eye_distance;\n"
                    "void main() {\n"
                    "  gl_Position = u_mvp * a_position;\n"
                    "  vec4 eye4 = u_modelview * a_position;\n";
    s += key.lighting ? lighting_source(key) : "  v_color = a_color;\n";
    if (key.texture) s += texgen_source(key) + "  v_tex0 = u_texture_matrix * tc;\n";
    if (key.fog) s += "  v_eye_distance = abs(eye4.z);\n";
    return s + "}\n";
}

const char* alpha_comparison(int test) {
    // test - 1 is the comparison's offset from GL_NEVER; the string says when the fragment stays.
    static const char* const keep[] = {"false", "a < r", "a == r", "a <= r", "a > r", "a != r", "a >= r", "true"};
    return keep[test - 1];
}

std::string fog_and_alpha(const FglShaderKey& key);

// The texel t. GL_CLAMP with linear filtering reaches the border colour
// (transparent black) for the half texel beyond each edge: the in-range texels
// are sampled at the coordinate held to the outer texel centres, and the border's
// share, max(1/2 - u, u - (size - 1/2), 0) per clamped axis with u the texel
// coordinate held to [0, size], fades the texel toward the border.
std::string sample_source(const FglShaderKey& key) {
    std::string s = key.one_d ? "  vec2 st = vec2(v_tex0.s / v_tex0.q, 0.5);\n" : "  vec2 st = v_tex0.st / v_tex0.q;\n";
    if (!key.clamp) return s + "  vec4 t = texture(u_sampler, st);\n";
    s += "  vec2 size = vec2(textureSize(u_sampler, 0));\n"
                    "  float inside = 1.0;\n";
    for (int axis = 0; axis < 2; ++axis) {
        if (!(key.clamp >> axis & 1) || (axis == 1 && key.one_d)) continue;
        const std::string c = axis ? "st.y" : "st.x", n = axis ? "size.y" : "size.x";
        s += "  { float u = clamp(" + c + ", 0.0, 1.0) * " + n + ";\n"
             "    inside *= 1.0 - max(max(0.5 - u, u - (" + n + " - 0.5)), 0.0);\n"
             "    " + c + " = clamp(" + c + ", 0.5 / " + n + ", 1.0 - 0.5 / " + n + "); }\n";
    }
    return s + "  vec4 t = texture(u_sampler, st) * inside;\n";
}

// One GL_COMBINE argument: the source's colour or alpha through its operand.
std::string combine_argument(GLenum source, GLenum operand, bool alpha) {
    const char* v = source == GL_TEXTURE ? "t" : source == GL_CONSTANT ? "u_env_color" : "v_color";
    const std::string x = std::string(v) + (alpha || operand == GL_SRC_ALPHA || operand == GL_ONE_MINUS_SRC_ALPHA ? ".a" : ".rgb");
    const std::string value = alpha || operand == GL_SRC_COLOR || operand == GL_ONE_MINUS_SRC_COLOR ? x : "vec3(" + x + ")";
    const bool inverted = operand == GL_ONE_MINUS_SRC_COLOR || operand == GL_ONE_MINUS_SRC_ALPHA;
    return inverted ? "(1.0 - " + value + ")" : value;
}

// The combiner function over arguments a0, a1, a2 of the type the channel has.
std::string combine_function(GLenum function) {
    switch (function) {
    case GL_REPLACE: return "a0";
    case GL_ADD: return "a0 + a1";
    case kAddSigned: return "a0 + a1 - 0.5";
    case GL_INTERPOLATE: return "a0 * a2 + a1 * (1.0 - a2)";
    case kSubtract: return "a0 - a1";
    default: return "a0 * a1";  // GL_MODULATE
    }
}

// GL_COMBINE on unit 0: the previous colour is the primary (lit or vertex) colour.
std::string combine_source(const FglTexEnv& e) {
    std::string s;
    for (int alpha = 0; alpha < 2; ++alpha) {
        const auto& sources = alpha ? e.source_alpha : e.source_rgb;
        const auto& operands = alpha ? e.operand_alpha : e.operand_rgb;
        const std::string type = alpha ? "float" : "vec3";
        s += "  {\n";
        for (int i = 0; i < 3; ++i)
            s += "    " + type + " a" + std::to_string(i) + " = " + combine_argument(sources[i], operands[i], alpha) + ";\n";
        s += std::string("    ") + (alpha ? "c.a" : "c.rgb") + " = clamp(" +
             combine_function(alpha ? e.combine_alpha : e.combine_rgb) + ", 0.0, 1.0);\n  }\n";
    }
    // c starts as the primary colour; each channel reads v_color, so order does not matter.
    return s;
}

std::string fragment_source(const FglShaderKey& key) {
    std::string s = "#version 300 es\nprecision highp float;\n"
                    "uniform sampler2D u_sampler;\nuniform vec2 u_fog_range;\nuniform vec4 u_fog_color;\n"
                    "uniform float u_alpha_ref;\nuniform vec4 u_env_color;\n"
                    + std::string(key.flat ? "flat " : "") +
                    "in vec4 v_color;\nin vec4 v_tex0;\nin float v_eye_distance;\nout vec4 o_color;\n"
                    "void main() {\n"
                    "  vec4 c = v_color;\n";
    if (key.texture) {
        s += sample_source(key);
        if (key.texture == 3) return s + combine_source(key.combine) + fog_and_alpha(key);
        const bool replace = key.texture == 2;
        if (key.texture_has_color) s += replace ? "  c.rgb = t.rgb;\n" : "  c.rgb *= t.rgb;\n";
        if (key.texture_has_alpha) s += replace ? "  c.a = t.a;\n" : "  c.a *= t.a;\n";
    }
    return s + fog_and_alpha(key);
}

std::string fog_and_alpha(const FglShaderKey& key) {
    std::string s;
    if (key.fog)
        s += "  float f = clamp((u_fog_range.y - v_eye_distance) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);\n"
             "  c.rgb = mix(u_fog_color.rgb, c.rgb, f);\n";
    if (key.alpha_test)
        s += std::string("  { float a = c.a, r = u_alpha_ref; if (!(") + alpha_comparison(key.alpha_test) +
             ")) discard; }\n";
    return s + "  o_color = c;\n}\n";
}

GLuint compile(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "fixedgl: generated shader does not compile: %s\n%s", log, source.c_str());
    }
    return shader;
}

FglProgram link(const FglShaderKey& key) {
    FglProgram p;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source(key));
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source(key));
    p.program = glCreateProgram();
    glAttachShader(p.program, vs);
    glAttachShader(p.program, fs);
    glLinkProgram(p.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
        std::fprintf(stderr, "fixedgl: generated program does not link: %s\n", log);
        glDeleteProgram(p.program);
        return {};
    }
    p.mvp = glGetUniformLocation(p.program, "u_mvp");
    p.modelview = glGetUniformLocation(p.program, "u_modelview");
    p.texture_matrix = glGetUniformLocation(p.program, "u_texture_matrix");
    p.fog_range = glGetUniformLocation(p.program, "u_fog_range");
    p.fog_color = glGetUniformLocation(p.program, "u_fog_color");
    p.alpha_ref = glGetUniformLocation(p.program, "u_alpha_ref");
    p.sampler = glGetUniformLocation(p.program, "u_sampler");
    p.env_color = glGetUniformLocation(p.program, "u_env_color");
    p.normal_matrix = glGetUniformLocation(p.program, "u_normal_matrix");
    p.light_ambient = glGetUniformLocation(p.program, "u_light_ambient");
    p.light_diffuse = glGetUniformLocation(p.program, "u_light_diffuse");
    p.light_specular = glGetUniformLocation(p.program, "u_light_specular");
    p.light_position = glGetUniformLocation(p.program, "u_light_position");
    p.light_attenuation = glGetUniformLocation(p.program, "u_light_attenuation");
    p.material = glGetUniformLocation(p.program, "u_material");
    p.shininess = glGetUniformLocation(p.program, "u_shininess");
    p.model_ambient = glGetUniformLocation(p.program, "u_model_ambient");
    return p;
}

}  // namespace

FglShaderKey fgl_shader_key(const FglServer& s, bool has_color, bool has_alpha, int clamp_bits) {
    FglShaderKey key;
    const FglTexUnit& unit0 = s.texture.units[0];
    bool one_d = false;
    if (fgl_unit_texture(unit0, &one_d) != 0) {
        key.one_d = one_d;
        key.texture = unit0.env.mode == GL_REPLACE ? 2 : unit0.env.mode == GL_COMBINE ? 3 : 1;
        if (key.texture == 3) key.combine = unit0.env;
        key.texture_has_color = has_color;
        key.texture_has_alpha = has_alpha;
        key.clamp = uint8_t(clamp_bits);
        auto gen = [](bool on, GLenum mode) -> uint8_t {
            return !on ? 0 : mode == GL_SPHERE_MAP ? 1 : mode == GL_REFLECTION_MAP ? 2 : 0;
        };
        key.gen_s = gen(unit0.gen_s, unit0.gen_mode_s);
        key.gen_t = gen(unit0.gen_t, unit0.gen_mode_t);
        if (key.gen_s || key.gen_t) key.normalize = s.transform.normalize;
    }
    key.fog = s.fog.enabled && s.fog.mode == GL_LINEAR;
    if (s.color.alpha_test && s.color.alpha_func >= GL_NEVER && s.color.alpha_func <= GL_ALWAYS)
        key.alpha_test = uint8_t(s.color.alpha_func - GL_NEVER + 1);
    key.flat = s.lighting.shade_model == GL_FLAT;
    if (s.lighting.enabled) {
        key.lighting = 1;  // with no light on, the colour is emission plus the global ambient
        for (int i = 0; i < kFglLights; ++i)
            if (s.lighting.lights[i].enabled) key.lights |= uint8_t(1u << i);
        key.normalize = s.transform.normalize;
        if (s.lighting.color_material) {
            static const GLenum modes[] = {GL_AMBIENT_AND_DIFFUSE, GL_DIFFUSE, GL_AMBIENT, GL_EMISSION, GL_SPECULAR};
            for (int m = 0; m < 5; ++m)
                if (s.lighting.color_material_mode == modes[m]) key.color_material = uint8_t(m + 1);
        }
    }
    return key;
}

const FglProgram& fgl_program_for(const FglShaderKey& key) {
    for (const CachedProgram& c : programs)
        if (c.key == key) return c.program;
    programs.push_back({key, link(key)});
    return programs.back().program;
}

void fgl_release_programs() {
    for (const CachedProgram& c : programs)
        if (c.program.program) {
            glDeleteProgram(c.program.program);
            fgl_es_program_deleted(c.program.program);
        }
    programs.clear();
}

int fgl_program_count() { return int(programs.size()); }
