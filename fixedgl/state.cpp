// The state record and the entry points that only set or read it: enables, the
// colour and depth buffer settings, fog, lights and material, texture
// environment and texgen, the attribute stacks and glGet. Nothing here talks to
// OpenGL ES; draw.cpp applies the record when it draws.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "fixedgl/enums_gl1.h"
#include "fixedgl/es_state.h"
#include "fixedgl/lists.h"
#include "fixedgl/matrix.h"
#include "fixedgl/state.h"

namespace {

// Holds the one state record that the layer's calls share, and changes it on their behalf. A
// typical setter first records itself if a list is being compiled; otherwise it reaches the record
// through fgl_state_record, which fills in the defaults on first use, then checks its arguments
// and writes one group of fields. After that call a function may use state directly. Integer,
// float and vector variants funnel into one another so that a value is stored in one place. The
// server half is saved by fgl_push_attrib and the client half by fgl_push_client_attrib, each on
// its own stack.
FglState state;
// Set by the first fgl_state_record or by fgl_reset, so that later lookups do not overwrite the
// record with defaults.
bool state_made = false;

FglState make_default_state(int width, int height) {
    FglState s;
    // Light 0 alone starts with white diffuse and specular, as GL specifies; the other lights keep
    // the defaults of their type.
    s.server.lighting.lights[0].diffuse = {1, 1, 1, 1};
    s.server.lighting.lights[0].specular = {1, 1, 1, 1};
    s.server.viewport.box = {0, 0, width, height};
    s.server.scissor.box = {0, 0, width, height};
    // Each stack starts with one identity level, since the matrix code reads the top without
    // checking for an empty stack. The second value is the depth limit, which includes this level.
    s.modelview = {{fgl_identity()}, 32};
    s.projection = {{fgl_identity()}, 32};
    for (FglMatrixStack& t : s.texture_matrix) t = {{fgl_identity()}, 10};
    return s;
}

FglTexUnit& active_unit() {
    // The active unit is kept as an enum, so GL_TEXTURE1_ARB minus GL_TEXTURE0_ARB gives index 1.
    // The range check is in fgl_active_texture_arb.
    return state.server.texture.units[fgl_state_record().server.texture.active - GL_TEXTURE0_ARB];
}

// The enable flag cap names, or nullptr for a capability the layer does not know.
bool* enable_flag(FglServer& s, GLenum cap) {
    // The four texture capabilities below belong to the active unit, so the same cap can name a
    // different flag after glActiveTextureARB.
    FglTexUnit& unit = s.texture.units[s.texture.active - GL_TEXTURE0_ARB];
    switch (cap) {
    case GL_ALPHA_TEST: return &s.color.alpha_test;
    case GL_BLEND: return &s.color.blend;
    case GL_DITHER: return &s.color.dither;
    case GL_DEPTH_TEST: return &s.depth.test;
    case GL_FOG: return &s.fog.enabled;
    case GL_LIGHTING: return &s.lighting.enabled;
    case GL_COLOR_MATERIAL: return &s.lighting.color_material;
    case GL_CULL_FACE: return &s.polygon.cull;
    case GL_TEXTURE_1D: return &unit.enabled_1d;
    case GL_TEXTURE_2D: return &unit.enabled_2d;
    case GL_TEXTURE_GEN_S: return &unit.gen_s;
    case GL_TEXTURE_GEN_T: return &unit.gen_t;
    case GL_NORMALIZE: return &s.transform.normalize;
    case GL_RESCALE_NORMAL: return &s.transform.rescale_normal;
    case GL_SCISSOR_TEST: return &s.scissor.enabled;
    case GL_STENCIL_TEST: return &s.stencil_test;
    default:
        // Light enums are consecutive, so GL_LIGHT0 + 3 picks lights[3]; the bounds keep the index
        // inside the array.
        if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + kFglLights) return &s.lighting.lights[cap - GL_LIGHT0].enabled;
        return nullptr;
    }
}

// Copies every enable flag of from into to (GL_ENABLE_BIT): the flags live in
// their own groups, so each group's flags are copied one by one.
void copy_enables(FglServer& to, const FglServer& from) {
    // This list must match enable_flag: a capability added there also needs a line here, or
    // glPopAttrib with GL_ENABLE_BIT alone will not restore it.
    to.color.alpha_test = from.color.alpha_test;
    to.color.blend = from.color.blend;
    to.color.dither = from.color.dither;
    to.depth.test = from.depth.test;
    to.fog.enabled = from.fog.enabled;
    to.lighting.enabled = from.lighting.enabled;
    to.lighting.color_material = from.lighting.color_material;
    for (int i = 0; i < kFglLights; ++i) to.lighting.lights[i].enabled = from.lighting.lights[i].enabled;
    to.polygon.cull = from.polygon.cull;
    // Covers all units, not just the active one, and leaves the choice of active unit as it is;
    // that comes back with GL_TEXTURE_BIT.
    for (int u = 0; u < kFglUnits; ++u) {
        to.texture.units[u].enabled_1d = from.texture.units[u].enabled_1d;
        to.texture.units[u].enabled_2d = from.texture.units[u].enabled_2d;
        to.texture.units[u].gen_s = from.texture.units[u].gen_s;
        to.texture.units[u].gen_t = from.texture.units[u].gen_t;
    }
    to.transform.normalize = from.transform.normalize;
    to.transform.rescale_normal = from.transform.rescale_normal;
    to.scissor.enabled = from.scissor.enabled;
    to.stencil_test = from.stencil_test;
}

FglArray* client_array(GLenum array) {
    FglClientArrays& a = state.client.arrays;
    switch (array) {
    case GL_VERTEX_ARRAY: return &a.vertex;
    case GL_COLOR_ARRAY: return &a.color;
    case GL_NORMAL_ARRAY: return &a.normal;
    // Texture coordinates have one array per unit, picked by the client-side active unit rather
    // than the server-side one.
    case GL_TEXTURE_COORD_ARRAY: return &a.tex_coord[a.client_active - GL_TEXTURE0_ARB];
    default: return nullptr;
    }
}

// Turns a light enum into its record. For a light out of range it sets the error itself and
// returns nullptr, so callers just return without reporting again.
FglLight* light_of(GLenum light) {
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + kFglLights) {
        fgl_set_error(GL_INVALID_ENUM);
        return nullptr;
    }
    return &state.server.lighting.lights[light - GL_LIGHT0];
}

Vec4 vec4_of(const GLfloat* p) { return {p[0], p[1], p[2], p[3]}; }

}  // namespace

// Creates the defaults on first use with an empty viewport and scissor box, since no window size
// is known here; fgl_reset supplies the real one. The reference stays valid across a reset,
// because the record is assigned in place.
FglState& fgl_state_record() {
    if (!state_made) {
        state = make_default_state(0, 0);
        state_made = true;
    }
    return state;
}

void fgl_set_error(GLenum err) {
    // As in GL, the first error sticks: later ones are dropped until the stored one goes back to
    // GL_NO_ERROR.
    if (state.error == GL_NO_ERROR) state.error = err;
}

void fgl_reset(int width, int height) {
    state = make_default_state(width, height);
    state_made = true;
    fgl_forget_lists();  // a fresh context has none
    fgl_es_forget();     // nor any setting the layer sent
}

// ---- Enables ------------------------------------------------------------------

void fgl_enable(GLenum cap) {
    FGL_RECORD_OR_RUN(fgl_enable(cap));
    if (bool* flag = enable_flag(fgl_state_record().server, cap)) *flag = true;
    else fgl_set_error(GL_INVALID_ENUM);
    // GL makes the material take the current colour at the moment tracking is switched on, without
    // waiting for the next glColor.
    if (cap == GL_COLOR_MATERIAL) fgl_track_color_material();
}

void fgl_disable(GLenum cap) {
    FGL_RECORD_OR_RUN(fgl_disable(cap));
    if (bool* flag = enable_flag(fgl_state_record().server, cap)) *flag = false;
    else fgl_set_error(GL_INVALID_ENUM);
}

GLboolean fgl_is_enabled(GLenum cap) {
    if (bool* flag = enable_flag(fgl_state_record().server, cap)) return *flag ? GL_TRUE : GL_FALSE;
    fgl_set_error(GL_INVALID_ENUM);
    return GL_FALSE;
}

void fgl_enable_client_state(GLenum array) {
    // Called only for its side effect: client_array uses state directly, and a first call here
    // would otherwise write into a record that the defaults later replace.
    fgl_state_record();
    if (FglArray* a = client_array(array)) a->enabled = true;
}

void fgl_disable_client_state(GLenum array) {
    fgl_state_record();
    if (FglArray* a = client_array(array)) a->enabled = false;
}

// ---- Colour and depth buffer, rasterisation ------------------------------------

void fgl_alpha_func(GLenum func, GLclampf ref) {
    FGL_RECORD_OR_RUN(fgl_alpha_func(func, ref));
    // The function is stored as given. fgl_shader_key switches the test on only for values from
    // GL_NEVER to GL_ALWAYS, so any other value draws without an alpha test.
    fgl_state_record().server.color.alpha_func = func;
    state.server.color.alpha_ref = std::clamp(ref, 0.0f, 1.0f);
}

// Recording happens in the separate version, which gets the same pair for colour and alpha.
void fgl_blend_func(GLenum src, GLenum dst) { fgl_blend_func_separate_ext(src, dst, src, dst); }

void fgl_blend_func_separate_ext(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha) {
    FGL_RECORD_OR_RUN(fgl_blend_func_separate_ext(src_rgb, dst_rgb, src_alpha, dst_alpha));
    FglColorBuffer& c = fgl_state_record().server.color;
    c.blend_src_rgb = src_rgb;
    c.blend_dst_rgb = dst_rgb;
    c.blend_src_alpha = src_alpha;
    c.blend_dst_alpha = dst_alpha;
}

void fgl_depth_func(GLenum func) {
    FGL_RECORD_OR_RUN(fgl_depth_func(func));
    fgl_state_record().server.depth.func = func;
}
void fgl_depth_mask(GLboolean flag) {
    FGL_RECORD_OR_RUN(fgl_depth_mask(flag));
    // Any nonzero GLboolean counts as true.
    fgl_state_record().server.depth.mask = flag != GL_FALSE;
}

void fgl_color_mask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    FGL_RECORD_OR_RUN(fgl_color_mask(r, g, b, a));
    fgl_state_record().server.color.color_mask = {r != GL_FALSE, g != GL_FALSE, b != GL_FALSE, a != GL_FALSE};
}

void fgl_cull_face(GLenum mode) {
    FGL_RECORD_OR_RUN(fgl_cull_face(mode));
    fgl_state_record().server.polygon.cull_face = mode;
}
void fgl_shade_model(GLenum mode) {
    FGL_RECORD_OR_RUN(fgl_shade_model(mode));
    fgl_state_record().server.lighting.shade_model = mode;
}

void fgl_line_width(GLfloat width) {
    FGL_RECORD_OR_RUN(fgl_line_width(width));
    if (width <= 0) fgl_set_error(GL_INVALID_VALUE);
    else fgl_state_record().server.line.width = width;
}

void fgl_viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    FGL_RECORD_OR_RUN(fgl_viewport(x, y, width, height));
    // A negative size is an error and keeps the old box; zero is accepted.
    if (width < 0 || height < 0) fgl_set_error(GL_INVALID_VALUE);
    else fgl_state_record().server.viewport.box = {x, y, width, height};
}

void fgl_scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    FGL_RECORD_OR_RUN(fgl_scissor(x, y, width, height));
    if (width < 0 || height < 0) fgl_set_error(GL_INVALID_VALUE);
    else fgl_state_record().server.scissor.box = {x, y, width, height};
}

void fgl_depth_range(GLclampd near_value, GLclampd far_value) {
    FGL_RECORD_OR_RUN(fgl_depth_range(near_value, far_value));
    // Each end is clamped on its own and the two are not ordered, so a reversed range such as 1 to
    // 0 is kept.
    fgl_state_record().server.viewport.near = std::clamp(near_value, 0.0, 1.0);
    state.server.viewport.far = std::clamp(far_value, 0.0, 1.0);
}

void fgl_clear_color(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    FGL_RECORD_OR_RUN(fgl_clear_color(r, g, b, a));
    fgl_state_record().server.color.clear_color = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f),
                                                   std::clamp(b, 0.0f, 1.0f), std::clamp(a, 0.0f, 1.0f)};
}

void fgl_clear_depth(GLclampd depth) {
    FGL_RECORD_OR_RUN(fgl_clear_depth(depth));
    fgl_state_record().server.depth.clear = std::clamp(depth, 0.0, 1.0);
}

// ---- Fog -------------------------------------------------------------------------

void fgl_fogf(GLenum pname, GLfloat param) {
    FGL_RECORD_OR_RUN(fgl_fogf(pname, param));
    FglFog& fog = fgl_state_record().server.fog;
    switch (pname) {
    // The mode arrives as a float even through glFogi. Enum values this small survive the trip
    // exactly: GL_LINEAR is 9729, far below the 2^24 where floats start to skip integers.
    case GL_FOG_MODE: fog.mode = GLenum(param); break;
    case GL_FOG_DENSITY: fog.density = param; break;
    case GL_FOG_START: fog.start = param; break;
    case GL_FOG_END: fog.end = param; break;
    default: fgl_set_error(GL_INVALID_ENUM);
    }
}

void fgl_fogi(GLenum pname, GLint param) { fgl_fogf(pname, GLfloat(param)); }

void fgl_fogfv(GLenum pname, const GLfloat* params) {
    if (fgl_compiling()) {
        // Only the colour has four values. For other names the caller may pass a pointer to a
        // single float, so reading more could run past its end.
        const Vec4 v = fgl_copy_params(params, pname == GL_FOG_COLOR ? 4 : 1);
        return fgl_record([=] { fgl_fogfv(pname, v.data()); });
    }
    // The forwarded call below does not record itself again: this point is reached only when no
    // compile is active, and fgl_record lifts the compiling flag while it runs a call.
    if (pname == GL_FOG_COLOR) fgl_state_record().server.fog.color = vec4_of(params);
    else fgl_fogf(pname, params[0]);
}

// ---- Lights and material ----------------------------------------------------------

void fgl_lightf(GLenum light, GLenum pname, GLfloat param) {
    FGL_RECORD_OR_RUN(fgl_lightf(light, pname, param));
    FglLight* l = light_of(light);
    if (!l) return;
    switch (pname) {
    case GL_SPOT_EXPONENT: l->spot_exponent = param; break;
    case GL_SPOT_CUTOFF: l->spot_cutoff = param; break;
    case GL_CONSTANT_ATTENUATION: l->constant_attenuation = param; break;
    case GL_LINEAR_ATTENUATION: l->linear_attenuation = param; break;
    case GL_QUADRATIC_ATTENUATION: l->quadratic_attenuation = param; break;
    default: fgl_set_error(GL_INVALID_ENUM);
    }
}

void fgl_lightfv(GLenum light, GLenum pname, const GLfloat* params) {
    if (fgl_compiling()) {
        // GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR and GL_POSITION are consecutive enums with four
        // values each, so a range test covers them. The spot direction has three and the remaining
        // names one.
        const Vec4 v = fgl_copy_params(params, pname == GL_SPOT_DIRECTION ? 3 : pname >= GL_AMBIENT && pname <= GL_POSITION ? 4 : 1);
        return fgl_record([=] { fgl_lightfv(light, pname, v.data()); });
    }
    fgl_state_record();
    FglLight* l = light_of(light);
    if (!l) return;
    const Mat4& modelview = state.modelview.levels.back();
    switch (pname) {
    case GL_AMBIENT: l->ambient = vec4_of(params); break;
    case GL_DIFFUSE: l->diffuse = vec4_of(params); break;
    case GL_SPECULAR: l->specular = vec4_of(params); break;
    // The position is moved to eye space with the modelview matrix in force now, so later matrix
    // changes do not move the light. Under a translation by (0, 0, -5), the point (0, 0, 0, 1) is
    // stored as (0, 0, -5, 1). In a display list this happens at replay, with the matrix of that
    // moment.
    case GL_POSITION: l->position = fgl_transform(modelview, vec4_of(params)); break;
    case GL_SPOT_DIRECTION: {
        // With w = 0 the translation column drops out, so a direction is turned and scaled but not
        // moved.
        const Vec4 d = fgl_transform(modelview, {params[0], params[1], params[2], 0});
        l->spot_direction = {d[0], d[1], d[2]};
        break;
    }
    // Single-value names go to the scalar version, which also reports unknown ones.
    default: fgl_lightf(light, pname, params[0]);
    }
}

void fgl_get_lightfv(GLenum light, GLenum pname, GLfloat* params) {
    fgl_state_record();
    const FglLight* l = light_of(light);
    if (!l) return;
    // Copies the whole stored value, so params needs room for four floats for a colour or
    // position. Positions come back in eye space, as fgl_lightfv stored them, not as the caller
    // gave them.
    auto put = [params](const auto& values) { std::copy(values.begin(), values.end(), params); };
    switch (pname) {
    case GL_AMBIENT: put(l->ambient); break;
    case GL_DIFFUSE: put(l->diffuse); break;
    case GL_SPECULAR: put(l->specular); break;
    case GL_POSITION: put(l->position); break;
    case GL_SPOT_DIRECTION: put(l->spot_direction); break;
    case GL_SPOT_EXPONENT: params[0] = l->spot_exponent; break;
    case GL_SPOT_CUTOFF: params[0] = l->spot_cutoff; break;
    case GL_CONSTANT_ATTENUATION: params[0] = l->constant_attenuation; break;
    case GL_LINEAR_ATTENUATION: params[0] = l->linear_attenuation; break;
    case GL_QUADRATIC_ATTENUATION: params[0] = l->quadratic_attenuation; break;
    default: fgl_set_error(GL_INVALID_ENUM);
    }
}

void fgl_light_modeli(GLenum pname, GLint param) {
    FGL_RECORD_OR_RUN(fgl_light_modeli(pname, param));
    FglLighting& l = fgl_state_record().server.lighting;
    if (pname == GL_LIGHT_MODEL_LOCAL_VIEWER) l.local_viewer = param != 0;
    else if (pname == GL_LIGHT_MODEL_TWO_SIDE) l.two_side = param != 0;
    else fgl_set_error(GL_INVALID_ENUM);
}

void fgl_light_modelfv(GLenum pname, const GLfloat* params) {
    if (fgl_compiling()) {
        const Vec4 v = fgl_copy_params(params, pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1);
        return fgl_record([=] { fgl_light_modelfv(pname, v.data()); });
    }
    // Ambient is the one vector parameter; the other names are switches and go through the integer
    // version, where any nonzero value means on.
    if (pname == GL_LIGHT_MODEL_AMBIENT) fgl_state_record().server.lighting.model_ambient = vec4_of(params);
    else fgl_light_modeli(pname, GLint(params[0]));
}

void fgl_materialfv(GLenum face, GLenum pname, const GLfloat* params) {
    if (fgl_compiling()) {
        const Vec4 v = fgl_copy_params(params, pname == GL_SHININESS ? 1 : 4);
        return fgl_record([=] { fgl_materialfv(face, pname, v.data()); });
    }
    FglLighting& l = fgl_state_record().server.lighting;
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the front material and side 1 the back. GL_FRONT skips side 1, GL_BACK skips
        // side 0, and GL_FRONT_AND_BACK writes both.
        if ((side == 0 && face == GL_BACK) || (side == 1 && face == GL_FRONT)) continue;
        FglMaterial& m = l.material[side];
        switch (pname) {
        case GL_AMBIENT: m.ambient = vec4_of(params); break;
        case GL_DIFFUSE: m.diffuse = vec4_of(params); break;
        case GL_AMBIENT_AND_DIFFUSE: m.ambient = m.diffuse = vec4_of(params); break;
        case GL_SPECULAR: m.specular = vec4_of(params); break;
        case GL_EMISSION: m.emission = vec4_of(params); break;
        case GL_SHININESS: m.shininess = params[0]; break;
        // Returns at once, so an unknown name is reported a single time and neither side changes.
        default: fgl_set_error(GL_INVALID_ENUM); return;
        }
    }
}

void fgl_materialf(GLenum face, GLenum pname, GLfloat param) {
    // The address of a local is enough here, because fgl_materialfv copies the value before it
    // records anything.
    if (pname == GL_SHININESS) fgl_materialfv(face, pname, &param);
    else fgl_set_error(GL_INVALID_ENUM);
}

void fgl_color_material(GLenum face, GLenum mode) {
    FGL_RECORD_OR_RUN(fgl_color_material(face, mode));
    fgl_state_record().server.lighting.color_material_face = face;
    state.server.lighting.color_material_mode = mode;
    // Picks up the current colour for the newly chosen face and mode; it does nothing while
    // GL_COLOR_MATERIAL is off.
    fgl_track_color_material();
}

// Copies the current colour into the material fields that glColorMaterial selected. The values
// stay there after tracking is disabled, since fgl_disable does not restore the earlier material.
void fgl_track_color_material() {
    FglLighting& l = fgl_state_record().server.lighting;
    if (!l.color_material) return;
    const Vec4& c = state.server.current.color;
    for (int side = 0; side < 2; ++side) {
        if ((side == 0 && l.color_material_face == GL_BACK) || (side == 1 && l.color_material_face == GL_FRONT))
            continue;
        FglMaterial& m = l.material[side];
        switch (l.color_material_mode) {
        case GL_AMBIENT_AND_DIFFUSE: m.ambient = m.diffuse = c; break;
        case GL_DIFFUSE: m.diffuse = c; break;
        case GL_AMBIENT: m.ambient = c; break;
        case GL_EMISSION: m.emission = c; break;
        case GL_SPECULAR: m.specular = c; break;
        default: break;
        }
    }
}

// ---- Texture environment and texgen ------------------------------------------------

void fgl_tex_envi(GLenum target, GLenum pname, GLint param) {
    FGL_RECORD_OR_RUN(fgl_tex_envi(target, pname, param));
    fgl_state_record();
    if (target != GL_TEXTURE_ENV) return fgl_set_error(GL_INVALID_ENUM);
    FglTexEnv& env = active_unit().env;
    const GLenum value = GLenum(param);
    switch (pname) {
    case GL_TEXTURE_ENV_MODE: env.mode = value; break;
    case GL_COMBINE_RGB: env.combine_rgb = value; break;
    case GL_COMBINE_ALPHA: env.combine_alpha = value; break;
    case GL_SOURCE0_RGB: case GL_SOURCE1_RGB: case GL_SOURCE2_RGB:
        // The three source enums are consecutive, so the difference is the argument number:
        // GL_SOURCE1_RGB writes source_rgb[1]. The groups below index their arrays in the same
        // way.
        env.source_rgb[pname - GL_SOURCE0_RGB] = value; break;
    case GL_SOURCE0_ALPHA: case GL_SOURCE1_ALPHA: case GL_SOURCE2_ALPHA:
        env.source_alpha[pname - GL_SOURCE0_ALPHA] = value; break;
    case GL_OPERAND0_RGB: case GL_OPERAND1_RGB: case GL_OPERAND2_RGB:
        env.operand_rgb[pname - GL_OPERAND0_RGB] = value; break;
    case GL_OPERAND0_ALPHA: case GL_OPERAND1_ALPHA: case GL_OPERAND2_ALPHA:
        env.operand_alpha[pname - GL_OPERAND0_ALPHA] = value; break;
    default: fgl_set_error(GL_INVALID_ENUM);
    }
}

void fgl_tex_envfv(GLenum target, GLenum pname, const GLfloat* params) {
    if (fgl_compiling()) {
        const Vec4 v = fgl_copy_params(params, pname == GL_TEXTURE_ENV_COLOR ? 4 : 1);
        return fgl_record([=] { fgl_tex_envfv(target, pname, v.data()); });
    }
    fgl_state_record();
    // The colour is the only vector parameter and belongs to the active unit. Anything else,
    // including a wrong target, goes to fgl_tex_envi, which reports the error.
    if (target == GL_TEXTURE_ENV && pname == GL_TEXTURE_ENV_COLOR) active_unit().env.color = vec4_of(params);
    else fgl_tex_envi(target, pname, GLint(params[0]));
}

void fgl_tex_geni(GLenum coord, GLenum pname, GLint param) {
    FGL_RECORD_OR_RUN(fgl_tex_geni(coord, pname, param));
    fgl_state_record();
    // Only the generation mode can be set, and only for s and t. Whether it is applied depends on
    // the GL_TEXTURE_GEN_S and GL_TEXTURE_GEN_T flags of the same unit.
    if (pname != GL_TEXTURE_GEN_MODE) return fgl_set_error(GL_INVALID_ENUM);
    if (coord == GL_S) active_unit().gen_mode_s = GLenum(param);
    else if (coord == GL_T) active_unit().gen_mode_t = GLenum(param);
    else fgl_set_error(GL_INVALID_ENUM);
}

void fgl_active_texture_arb(GLenum unit) {
    FGL_RECORD_OR_RUN(fgl_active_texture_arb(unit));
    // Other code subtracts GL_TEXTURE0_ARB and indexes arrays with no check of its own, so an
    // invalid unit must never be stored.
    if (unit < GL_TEXTURE0_ARB || unit >= GL_TEXTURE0_ARB + kFglUnits) return fgl_set_error(GL_INVALID_ENUM);
    fgl_state_record().server.texture.active = unit;
    state.client.arrays.client_active = unit;  // the demo never sets the two apart
}

void fgl_pixel_storei(GLenum pname, GLint param) {
    // Runs at once even while a list is being compiled, because pixel store settings are client
    // state, which GL does not put in lists.
    FglPixelStore& p = fgl_state_record().client.pixel_store;
    switch (pname) {
    case GL_PACK_ALIGNMENT: p.pack_alignment = param; break;
    case GL_UNPACK_ALIGNMENT: p.unpack_alignment = param; break;
    case GL_UNPACK_ROW_LENGTH: p.unpack_row_length = param; break;
    default: fgl_set_error(GL_INVALID_ENUM);
    }
}

// ---- Attribute stacks ----------------------------------------------------------------

void fgl_push_attrib(GLbitfield mask) {
    FGL_RECORD_OR_RUN(fgl_push_attrib(mask));
    if (fgl_state_record().attrib_stack.size() >= kFglAttribDepth) return fgl_set_error(GL_STACK_OVERFLOW);
    // Saves the whole server record whatever the mask; the mask is kept beside it and decides on
    // the pop which groups come back.
    state.attrib_stack.push_back({mask, state.server});
}

void fgl_pop_attrib() {
    FGL_RECORD_OR_RUN(fgl_pop_attrib());
    if (fgl_state_record().attrib_stack.empty()) return fgl_set_error(GL_STACK_UNDERFLOW);
    // Must be a copy: a reference into the stack would dangle after pop_back, and saved is read
    // below.
    const FglAttribLevel level = state.attrib_stack.back();
    state.attrib_stack.pop_back();
    FglServer& s = state.server;
    const FglServer& saved = level.saved;
    const GLbitfield m = level.mask;
    // Both this and the group copies below read the same snapshot, so overlapping bits, such as
    // GL_ENABLE_BIT with GL_FOG_BIT, give the same result in any order.
    if (m & GL_ENABLE_BIT) copy_enables(s, saved);
    if (m & GL_CURRENT_BIT) s.current = saved.current;
    if (m & GL_COLOR_BUFFER_BIT) s.color = saved.color;
    if (m & GL_DEPTH_BUFFER_BIT) s.depth = saved.depth;
    if (m & GL_FOG_BIT) s.fog = saved.fog;
    if (m & GL_LIGHTING_BIT) s.lighting = saved.lighting;
    if (m & GL_POLYGON_BIT) s.polygon = saved.polygon;
    if (m & GL_TEXTURE_BIT) s.texture = saved.texture;
    if (m & GL_TRANSFORM_BIT) s.transform = saved.transform;
    if (m & GL_VIEWPORT_BIT) s.viewport = saved.viewport;
    if (m & GL_SCISSOR_BIT) s.scissor = saved.scissor;
    if (m & GL_LINE_BIT) s.line = saved.line;
    if (m & GL_STENCIL_BUFFER_BIT) s.stencil_test = saved.stencil_test;
}

void fgl_push_client_attrib(GLbitfield mask) {
    // Client state has its own stack with the same depth limit, so its pushes and pops need not
    // nest with those of glPushAttrib. These calls are not recorded in lists.
    if (fgl_state_record().client_stack.size() >= kFglAttribDepth) return fgl_set_error(GL_STACK_OVERFLOW);
    state.client_stack.push_back({mask, state.client});
}

void fgl_pop_client_attrib() {
    if (fgl_state_record().client_stack.empty()) return fgl_set_error(GL_STACK_UNDERFLOW);
    const FglClientLevel level = state.client_stack.back();
    state.client_stack.pop_back();
    if (level.mask & GL_CLIENT_PIXEL_STORE_BIT) state.client.pixel_store = level.saved.pixel_store;
    // The arrays group includes the client-side active unit, so that selection returns along with
    // the array settings.
    if (level.mask & GL_CLIENT_VERTEX_ARRAY_BIT) state.client.arrays = level.saved.arrays;
}
