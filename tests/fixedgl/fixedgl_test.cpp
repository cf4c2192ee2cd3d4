// The fixed-function layer against the platform's fixed-function OpenGL: the
// enumerant values, the state record's attribute stacks, the matrices, and the
// same pictures drawn both ways and read back.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixedgl/fixedgl.h"
#include "fixedgl/state.h"
#include "tests/fixedgl/egl_contexts.h"
#include "tests/fixedgl/enum_tables.h"
#include "tests/fixedgl/pictures.h"

namespace {

// Makes the layer's ES context current with the layer in GL's initial state.
bool fresh_layer() {
    // The switch comes first because the reset must run with the ES context current. On false the
    // layer has not been touched, and callers skip their test.
    if (!egl_make_current(EglApi::es3)) return false;
    fgl_reset(640, 480);
    return true;
}

TEST(FixedglEnums, EveryValueIsThePlatformsValue) {
    for (int i = 0; i < kEnumCount; ++i) {
        // The tables are compared index by index, so the names must agree before the values mean
        // anything. A mismatch ends the test here rather than reporting a wrong value for each
        // later row.
        ASSERT_STREQ(kPlatformEnums[i].name, kLayerEnums[i].name);
        EXPECT_EQ(kPlatformEnums[i].value, kLayerEnums[i].value) << kLayerEnums[i].name;
    }
}

// Sets every field a push saves to something other than its initial value.
void change_everything(float k) {
    // The factor k tells two calls apart: 1 gives the colour (0.1, 0.2, 0.3, 0.4) and 2 gives
    // (0.2, 0.4, 0.6, 0.4). Likewise the alpha reference goes from 0.25 to 0.5 and the viewport
    // width from 30 to 60.
    const GLfloat v[4] = {0.1f * k, 0.2f * k, 0.3f * k, 0.4f};
    fgl_color4f(v[0], v[1], v[2], v[3]);
    fgl_normal3f(0, k, 0);
    fgl_tex_coord2f(k, 2 * k);
    const GLenum caps[] = {GL_ALPHA_TEST, GL_BLEND, GL_DEPTH_TEST, GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_CULL_FACE,
                       GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_NORMALIZE, GL_SCISSOR_TEST, GL_LIGHT0 + 3};
    // A call with k = 1 switches these on, against their initial off, and a later call with k = 2
    // switches them off again, so the flags differ from both the initial state and the previous
    // call.
    for (GLenum cap : caps)
        k > 1 ? fgl_disable(cap) : fgl_enable(cap);
    fgl_alpha_func(GL_GEQUAL, 0.25f * k);
    fgl_blend_func(GL_SRC_ALPHA, GL_ONE);
    fgl_depth_func(GL_LEQUAL);
    fgl_depth_mask(GL_FALSE);
    fgl_color_mask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    fgl_clear_color(v[0], v[1], v[2], v[3]);
    fgl_clear_depth(0.5 * k);
    fgl_fogi(GL_FOG_MODE, GL_LINEAR);
    fgl_fogf(GL_FOG_START, k);
    fgl_fogfv(GL_FOG_COLOR, v);
    fgl_lightfv(GL_LIGHT0 + 2, GL_POSITION, v);
    fgl_lightf(GL_LIGHT0 + 1, GL_SPOT_CUTOFF, 10 * k);
    fgl_materialfv(GL_FRONT_AND_BACK, GL_EMISSION, v);
    fgl_light_modeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    fgl_shade_model(GL_FLAT);
    fgl_cull_face(GL_FRONT);
    // Texture environment and coordinate generation belong to the active unit in GL, so the calls
    // below act on unit 1, while the switches above went to whichever unit was active on entry.
    fgl_active_texture_arb(GL_TEXTURE0_ARB + 1);
    fgl_tex_envi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    fgl_tex_envi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    fgl_tex_envfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, v);
    fgl_tex_geni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    fgl_matrix_mode(GL_PROJECTION);
    fgl_viewport(1, 2, 30 * int(k), 40);
    fgl_scissor(3, 4, 50, 60 * int(k));
    fgl_depth_range(0.1, 0.9);
    fgl_line_width(3 * k);
}

// The state is moved off its initial values before the push. A pop that merely reset everything to
// the defaults would therefore fail, as would one that did nothing.
TEST(FixedglState, PopAllAttribsRestoresEveryField) {
    if (!fresh_layer()) GTEST_SKIP() << "no OpenGL ES 3 context";
    change_everything(1);
    // This has to be a copy, since the calls below go on changing the layer's own record.
    const FglServer before = fgl_state_record().server;
    fgl_push_attrib(GL_ALL_ATTRIB_BITS);
    change_everything(2);
    // Without a visible change here, the comparison after the pop would hold even if the pop
    // restored nothing.
    ASSERT_FALSE(fgl_state_record().server == before);
    fgl_pop_attrib();
    EXPECT_TRUE(fgl_state_record().server == before);
    EXPECT_EQ(fgl_get_error(), GLenum(GL_NO_ERROR));
}

// Each group restores its own fields and leaves the others as changed.
TEST(FixedglState, PopRestoresOnlyTheGroupsPushed) {
    // Two checks per mask: restored compares the state after the pop with the copy taken before
    // the push, and kept compares it with the copy taken just before the pop. The first catches a
    // pop that restores too little, the second one that restores too much.
    struct Case {
        GLbitfield mask;
        bool (*restored)(const FglServer& now, const FglServer& before);
        bool (*kept)(const FglServer& now, const FglServer& changed);
    };
    // In each row, restored looks at fields that the mask's groups cover and kept looks at fields
    // outside them. A new row needs fields that change_everything(1) really moves, or its kept
    // check proves nothing.
    const Case cases[] = {
        {GL_FOG_BIT, [](const FglServer& n, const FglServer& b) { return n.fog == b.fog; },
         [](const FglServer& n, const FglServer& c) { return n.texture == c.texture && n.color == c.color; }},
        {GL_TEXTURE_BIT, [](const FglServer& n, const FglServer& b) { return n.texture == b.texture; },
         [](const FglServer& n, const FglServer& c) { return n.fog == c.fog && n.lighting == c.lighting; }},
        {GL_ENABLE_BIT,
         [](const FglServer& n, const FglServer& b) {
             // The enable group cuts across the others: it covers the on/off flags of fog,
             // blending, lights and texture units, but none of the values that go with them.
             return n.fog.enabled == b.fog.enabled && n.color.blend == b.color.blend &&
                    n.lighting.lights[3].enabled == b.lighting.lights[3].enabled &&
                    n.texture.units[1].enabled_2d == b.texture.units[1].enabled_2d;
         },
         [](const FglServer& n, const FglServer& c) {
             // Fog start was moved from 0 to 1 and the blend destination from GL_ZERO to GL_ONE.
             // Neither is a flag, so both must outlive the pop.
             return n.fog.start == c.fog.start && n.color.blend_dst_rgb == c.color.blend_dst_rgb;
         }},
        {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
         [](const FglServer& n, const FglServer& b) { return n.color == b.color && n.depth == b.depth; },
         [](const FglServer& n, const FglServer& c) { return n.viewport == c.viewport && n.fog == c.fog; }},
        {GL_LIGHTING_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT,
         [](const FglServer& n, const FglServer& b) {
             return n.lighting == b.lighting && n.viewport == b.viewport && n.transform == b.transform;
         },
         [](const FglServer& n, const FglServer& c) { return n.scissor == c.scissor && n.current == c.current; }},
    };
    if (!fresh_layer()) GTEST_SKIP() << "no OpenGL ES 3 context";
    for (const Case& c : cases) {
        // A partial pop leaves the other groups changed, so each case starts from a reset.
        // Otherwise its before copy would already hold the previous case's values and kept could
        // not tell the two apart.
        fgl_reset(640, 480);
        const FglServer before = fgl_state_record().server;
        fgl_push_attrib(c.mask);
        change_everything(1);
        const FglServer changed = fgl_state_record().server;
        fgl_pop_attrib();
        const FglServer& now = fgl_state_record().server;
        EXPECT_TRUE(c.restored(now, before)) << "mask 0x" << std::hex << c.mask;
        EXPECT_TRUE(c.kept(now, changed)) << "mask 0x" << std::hex << c.mask;
    }
}

TEST(FixedglState, ClientAttribsAndStackLimits) {
    if (!fresh_layer()) GTEST_SKIP() << "no OpenGL ES 3 context";
    static const float data[8] = {};
    fgl_pixel_storei(GL_UNPACK_ALIGNMENT, 1);
    // Only the array group is saved. The alignment is 1 before the push and 2 after it, so the
    // value left after the pop shows whether the pixel store was wrongly included.
    fgl_push_client_attrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    fgl_enable_client_state(GL_VERTEX_ARRAY);
    fgl_vertex_pointer(2, GL_FLOAT, 0, data);
    fgl_pixel_storei(GL_UNPACK_ALIGNMENT, 2);
    fgl_pop_client_attrib();
    EXPECT_TRUE(fgl_state_record().client.arrays == FglClientArrays{});  // the arrays came back
    EXPECT_EQ(fgl_state_record().client.pixel_store.unpack_alignment, 2);  // the pixel store was not pushed

    // Nothing has been pushed on the server stack yet; the client push above used a separate
    // stack. Reading the error also clears it, so each check below sees only what happened since
    // the last one.
    fgl_pop_attrib();
    EXPECT_EQ(fgl_get_error(), GLenum(GL_STACK_UNDERFLOW));
    // Exactly kFglAttribDepth pushes must fit without an error, and the next one must overflow.
    for (int i = 0; i < kFglAttribDepth; ++i) fgl_push_attrib(GL_ALL_ATTRIB_BITS);
    EXPECT_EQ(fgl_get_error(), GLenum(GL_NO_ERROR));
    fgl_push_attrib(GL_ALL_ATTRIB_BITS);
    EXPECT_EQ(fgl_get_error(), GLenum(GL_STACK_OVERFLOW));
    // A matrix stack always keeps its bottom matrix, so the very first pop on a fresh stack is
    // already an underflow.
    fgl_matrix_mode(GL_MODELVIEW);
    fgl_pop_matrix();
    EXPECT_EQ(fgl_get_error(), GLenum(GL_STACK_UNDERFLOW));
}

// The matrix calls give the platform's matrices (read back with glGetFloatv).
TEST(FixedglMatrices, SameAsThePlatform) {
    // Runs one sequence of matrix calls through either API and returns 32 floats, the model-view
    // matrix in 0 to 15 and the projection in 16 to 31. The platform run needs the desktop context
    // current and the layer run needs the ES one.
    auto build = [](bool layer) {
        // Takes each step as a pair of lambdas and runs just one of them. A new step must be given
        // in both forms with equal arguments, or the two matrices drift apart.
        auto call = [layer](auto platform_call, auto layer_call) { layer ? layer_call() : platform_call(); };
        call([] { glMatrixMode(GL_PROJECTION); }, [] { fgl_matrix_mode(GL_PROJECTION); });
        call([] { glLoadIdentity(); }, [] { fgl_load_identity(); });
        call([] { gluPerspective(50, 1.5, 0.5, 80); }, [] { fglu_perspective(50, 1.5, 0.5, 80); });
        // Multiplies onto the perspective matrix instead of replacing it, so a wrong
        // multiplication order shows up in the projection.
        call([] { glFrustum(-1, 2, -0.5, 1, 1, 9); }, [] { fgl_frustum(-1, 2, -0.5, 1, 1, 9); });
        call([] { glMatrixMode(GL_MODELVIEW); }, [] { fgl_matrix_mode(GL_MODELVIEW); });
        call([] { glLoadIdentity(); }, [] { fgl_load_identity(); });
        call([] { gluLookAt(1, 2, 3, -1, 0, -4, 0.1, 1, 0); }, [] { fglu_look_at(1, 2, 3, -1, 0, -4, 0.1, 1, 0); });
        call([] { glPushMatrix(); }, [] { fgl_push_matrix(); });
        // This rotation sits between a push and a pop and must leave no trace: the translation
        // below applies to the look-at matrix alone.
        call([] { glRotatef(73, 0.3f, -1, 0.5f); }, [] { fgl_rotatef(73, 0.3f, -1, 0.5f); });
        call([] { glPopMatrix(); }, [] { fgl_pop_matrix(); });
        call([] { glTranslated(0.5, -2, 7); }, [] { fgl_translated(0.5, -2, 7); });
        call([] { glRotated(-20, 1, 1, 1); }, [] { fgl_rotated(-20, 1, 1, 1); });
        call([] { glScalef(2, 0.5f, -1); }, [] { fgl_scalef(2, 0.5f, -1); });
        // GL stores matrices by column, so 4, 5, 6 in elements 12 to 14 are the translation.
        const GLfloat m[16] = {1, 0.1f, 0, 0, 0.2f, 1, 0, 0, 0, 0.3f, 1, 0, 4, 5, 6, 1};
        call([&] { glMultMatrixf(m); }, [&] { fgl_mult_matrixf(m); });
        call([] { glOrtho(-3, 4, -2, 5, -1, 10); }, [] { fgl_ortho(-3, 4, -2, 5, -1, 10); });
        std::array<GLfloat, 32> both{};
        call([&] { glGetFloatv(GL_MODELVIEW_MATRIX, both.data()); }, [&] { fgl_get_floatv(GL_MODELVIEW_MATRIX, both.data()); });
        call([&] { glGetFloatv(GL_PROJECTION_MATRIX, both.data() + 16); },
             [&] { fgl_get_floatv(GL_PROJECTION_MATRIX, both.data() + 16); });
        return both;
    };
    if (!egl_make_current(EglApi::desktop_gl)) GTEST_SKIP() << "no desktop OpenGL context";
    const auto platform = build(false);
    ASSERT_TRUE(fresh_layer());
    const auto layer = build(true);
    // The tolerance grows with the value: 0.0001 for an entry of 0, 0.001 for an entry of 9. This
    // allows for float rounding that builds up over the chain of products.
    for (int i = 0; i < 32; ++i) EXPECT_NEAR(layer[i], platform[i], 1e-4 * (1 + std::abs(platform[i]))) << i;
}

// The list calls GL reports as errors, and the calls that must do nothing.
TEST(FixedglLists, MisuseIsReportedAndHarmless) {
    if (!fresh_layer()) GTEST_SKIP() << "no OpenGL ES 3 context";
    const GLuint first = fgl_gen_lists(2);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(fgl_gen_lists(1), first + 2);  // contiguous, never reused
    EXPECT_EQ(fgl_gen_lists(0), 0u);
    struct Case {
        const char* what;
        void (*calls)(GLuint list);
        GLenum error;
    };
    // Each entry receives the first of two fresh names, which is why the nested case may use l +
    // 1. The self-calling case must stay last: the check after the loop reads the matrix it
    // leaves, where each nested run added 1 to the x translation in element 12.
    const Case cases[] = {
        {"glEndList outside a list", [](GLuint) { fgl_end_list(); }, GL_INVALID_OPERATION},
        {"glNewList inside a list", [](GLuint l) { fgl_new_list(l, GL_COMPILE); fgl_new_list(l + 1, GL_COMPILE); fgl_end_list(); }, GL_INVALID_OPERATION},
        {"glNewList of name 0", [](GLuint) { fgl_new_list(0, GL_COMPILE); }, GL_INVALID_VALUE},
        {"glNewList with a bad mode", [](GLuint l) { fgl_new_list(l, GL_QUADS); }, GL_INVALID_ENUM},
        {"glCallList of an unknown name", [](GLuint) { fgl_call_list(999); }, GL_NO_ERROR},
        {"a list that calls itself", [](GLuint l) { fgl_new_list(l, GL_COMPILE); fgl_translatef(1, 0, 0); fgl_call_list(l); fgl_end_list(); fgl_call_list(l); }, GL_NO_ERROR},
    };
    for (const Case& c : cases) {
        // Clears the matrices and any error of the previous case, so each expected error belongs
        // to its own calls.
        fgl_reset(640, 480);
        c.calls(fgl_gen_lists(2));
        EXPECT_EQ(fgl_get_error(), c.error) << c.what;
    }
    // The self-calling list ran as deep as GL lets lists nest (64) and stopped.
    EXPECT_FLOAT_EQ(fgl_state_record().modelview.levels.back()[12], 64.0f);
}

// A recorded call keeps its arguments' data, not the caller's pointer; GL_COMPILE
// changes nothing until the list is called, GL_COMPILE_AND_EXECUTE does both.
TEST(FixedglLists, RecordsArgumentsAndRunsOnlyWhenAsked) {
    if (!fresh_layer()) GTEST_SKIP() << "no OpenGL ES 3 context";
    GLfloat colour[4] = {0.25f, 0.5f, 0.75f, 1};
    const GLuint list = fgl_gen_lists(1);
    const FglServer before = fgl_state_record().server;
    fgl_new_list(list, GL_COMPILE);
    fgl_materialfv(GL_FRONT_AND_BACK, GL_EMISSION, colour);
    fgl_shade_model(GL_FLAT);
    fgl_end_list();
    colour[0] = 0;  // the caller reuses its array
    EXPECT_TRUE(fgl_state_record().server == before);  // compiling changed nothing
    fgl_call_list(list);
    EXPECT_EQ(fgl_state_record().server.lighting.material[0].emission, (Vec4{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(fgl_state_record().server.lighting.shade_model, GLenum(GL_FLAT));
    // Puts the shade model back to smooth, so that the flat value checked next can only come from
    // executing while compiling.
    fgl_reset(640, 480);
    const GLuint both = fgl_gen_lists(1);
    fgl_new_list(both, GL_COMPILE_AND_EXECUTE);
    fgl_shade_model(GL_FLAT);
    fgl_end_list();
    EXPECT_EQ(fgl_state_record().server.lighting.shade_model, GLenum(GL_FLAT));
    // Undoes the immediate effect. Without this line the last check would pass even if the list
    // had recorded nothing.
    fgl_shade_model(GL_SMOOTH);
    fgl_call_list(both);
    EXPECT_EQ(fgl_state_record().server.lighting.shade_model, GLenum(GL_FLAT));
    EXPECT_EQ(fgl_get_error(), GLenum(GL_NO_ERROR));
}

// The strings and limits the demo's capability checks read: the extensions are
// the ones the layer draws (no anisotropic filtering, which it cannot do on ES 3.0),
// the renderer is the ES context's, the version a 1.x one.
TEST(FixedglStrings, OfferWhatTheLayerDraws) {
    if (!fresh_layer()) GTEST_SKIP() << "no OpenGL ES 3 context";
    const std::string extensions = reinterpret_cast<const char*>(fgl_get_string(GL_EXTENSIONS));
    for (const char* offered : {"GL_EXT_framebuffer_object", "GL_EXT_blend_func_separate", "GL_ARB_multitexture",
                                "GL_EXT_compiled_vertex_array", "GL_ARB_texture_non_power_of_two"})
        EXPECT_NE(extensions.find(offered), std::string::npos) << offered;
    EXPECT_EQ(extensions.find("anisotropic"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix "1." and not for a "1." further in.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fgl_get_string(GL_VERSION))).rfind("1.", 0), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(fgl_get_string(GL_RENDERER)),
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Starts at 0 so that a query that writes nothing fails. The expected 1.0 means no anisotropic
    // filtering.
    GLfloat most = 0;
    fgl_get_floatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    EXPECT_EQ(most, 1.0f);
    // Locking keeps the arrays as they are (nothing is cached).
    static const float data[8] = {};
    // Stride 0 means tightly packed. One vertex is 2 texture, 3 normal and 3 position floats, 8 in
    // all or 32 bytes, which is the stride expected below and exactly the size of data.
    fgl_interleaved_arrays(GL_T2F_N3F_V3F, 0, data);
    const FglClientArrays before = fgl_state_record().client.arrays;
    fgl_lock_arrays_ext(0, 1);
    fgl_unlock_arrays_ext();
    EXPECT_TRUE(fgl_state_record().client.arrays == before);
    EXPECT_EQ(before.vertex.stride, 32);
    EXPECT_EQ(fgl_get_error(), GLenum(GL_NO_ERROR));
}

// Only the outlier count decides whether a picture passes; the largest difference is just
// reported.
struct Difference {
    int outliers = 0;  // pixels with a channel more than two levels apart
    int largest = 0;   // the largest channel difference
};

// Compares pixel by pixel, alpha included, and takes the worst channel of each. (10, 20, 30, 255)
// against (10, 23, 30, 255) is 3 apart and counts as one outlier; a difference of 2 does not. Both
// pictures must have the same size, as the loop runs over the length of a alone.
Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t p = 0; p < a.size(); p += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a[p + c]) - int(b[p + c])));
        d.largest = std::max(d.largest, worst);
        if (worst > 2) ++d.outliers;
    }
    return d;
}

// Counts the pixels that differ from the clear colour: a picture must show something.
int drawn_pixels(const std::vector<uint8_t>& rgba) {
    // The clear colour is (26, 51, 77), with two levels of slack for rounding. It has to match
    // what the pictures clear to, or the background itself would count as drawn.
    int n = 0;
    for (size_t p = 0; p < rgba.size(); p += 4)
        if (std::abs(int(rgba[p]) - 26) > 2 || std::abs(int(rgba[p + 1]) - 51) > 2 || std::abs(int(rgba[p + 2]) - 77) > 2) ++n;
    return n;
}

// The parameter is an index into both picture tables, which come from one source and so hold the
// same picture at the same place.
class FixedglPicture : public testing::TestWithParam<int> {};

TEST_P(FixedglPicture, MatchesThePlatform) {
    const int i = GetParam();
    if (!egl_make_current(EglApi::desktop_gl)) GTEST_SKIP() << "no desktop OpenGL context";
    reference::kPictures[i].draw();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Read back before the switch to ES, because the read takes whichever context is current.
    const std::vector<uint8_t> expected = egl_read_rgba();
    // Once the reference exists, a missing ES context fails the test instead of skipping it.
    ASSERT_TRUE(fresh_layer());
    const FglServer initial = fgl_state_record().server;
    layer::kPictures[i].draw();
    EXPECT_EQ(fgl_get_error(), GLenum(GL_NO_ERROR));
    const std::vector<uint8_t> got = egl_read_rgba();
    // At least 15360 pixels, a twentieth of the window, must show something, so two blank pictures
    // cannot pass as a match.
    EXPECT_GT(drawn_pixels(expected), 640 * 480 / 20);
    const Difference d = compare(expected, got);
    // With FIXEDGL_DUMP set to an existing folder, each picture is saved as its name plus
    // _reference or _layer. A file that cannot be opened is skipped without affecting the result.
    if (const char* folder = std::getenv("FIXEDGL_DUMP")) {  // both pictures as PPM files
        for (const auto& [side, rgba] : {std::pair{"reference", &expected}, std::pair{"layer", &got}}) {
            const std::string path = std::string(folder) + "/" + layer::kPictures[i].name + "_" + side + ".ppm";
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fprintf(f, "P6 640 480 255\n");
                for (int y = 0; y < 480; ++y)  // rows are top-down already
                    for (int x = 0; x < 640; ++x) std::fwrite(rgba->data() + (y * 640 + x) * 4, 1, 3, f);
                std::fclose(f);
            }
        }
    }
    EXPECT_LE(d.outliers, layer::kPictures[i].outliers) << "largest difference " << d.largest;
    std::printf("%s: %d pixels drawn, %d outliers, largest difference %d\n", layer::kPictures[i].name,
                drawn_pixels(expected), d.outliers, d.largest);
    EXPECT_TRUE(fgl_state_record().server == initial);  // the picture's pops put everything back
}

INSTANTIATE_TEST_SUITE_P(Pictures, FixedglPicture, testing::Range(0, kPictureCount),
                         [](const testing::TestParamInfo<int>& info) {
                             // The picture's name becomes part of the test's name, so it must be
                             // unique and hold only characters that GoogleTest accepts there, such
                             // as letters and digits.
                             return std::string(layer::kPictures[info.param].name);
                         });

}  // namespace

namespace {

// Draws one quad from (x0, y0) round to (x0, y1), with texture coordinates running from 0 to s and
// 0 to t. Colour, texture and blending are whatever the caller has set.
void layer_quad(float x0, float y0, float x1, float y1, float s, float t) {
    fgl_begin(GL_QUADS);
    fgl_tex_coord2f(0, 0); fgl_vertex2f(x0, y0);
    fgl_tex_coord2f(s, 0); fgl_vertex2f(x1, y0);
    fgl_tex_coord2f(s, t); fgl_vertex2f(x1, y1);
    fgl_tex_coord2f(0, t); fgl_vertex2f(x0, y1);
    fgl_end();
}

}  // namespace

// A 16-bit colour target through the layer (half floats on ES): a mix that blends
// black over white with weight 0.08 a hundred times ends at 255 * 0.92^100 (0.06 of a
// level, read as 0) and passes 255 * 0.92^10 (110.4) on the way, through a copy into
// a 16-bit texture drawn on screen. At 8 bits the mix stops 6 levels above black.
TEST(FixedglFramebuffer, SixteenBitTargetBlendsWithoutStalling) {
    if (!fresh_layer()) GTEST_SKIP() << "no OpenGL ES 3 context";
    GLuint framebuffer = 0, colour = 0, copy = 0;
    fgl_gen_framebuffers_ext(1, &framebuffer);
    fgl_gen_renderbuffers_ext(1, &colour);
    fgl_bind_renderbuffer_ext(GL_RENDERBUFFER_EXT, colour);
    fgl_renderbuffer_storage_ext(GL_RENDERBUFFER_EXT, GL_RGBA16, 64, 64);
    fgl_bind_framebuffer_ext(GL_FRAMEBUFFER_EXT, framebuffer);
    fgl_framebuffer_renderbuffer_ext(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colour);
    ASSERT_EQ(fgl_check_framebuffer_status_ext(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    fgl_gen_textures(1, &copy);
    fgl_bind_texture(GL_TEXTURE_2D, copy);
    // The null pointer only reserves storage; the pixels arrive with the copy in the loop.
    fgl_tex_image2d(GL_TEXTURE_2D, 0, GL_RGBA16, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. With level 0 alone the texture would be
    // incomplete and could not be sampled.
    fgl_tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    fgl_tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    fgl_bind_texture(GL_TEXTURE_2D, 0);
    fgl_viewport(0, 0, 64, 64);
    fgl_matrix_mode(GL_PROJECTION);
    fgl_load_identity();
    fgl_ortho(0, 64, 0, 64, -1, 1);
    fgl_matrix_mode(GL_MODELVIEW);
    fgl_load_identity();
    fgl_disable(GL_DEPTH_TEST);
    fgl_clear_color(1, 1, 1, 1);
    // The target is cleared to white once, outside the loop, because the second stop carries on
    // from the first.
    fgl_clear(GL_COLOR_BUFFER_BIT);
    fgl_enable(GL_BLEND);
    fgl_blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    fgl_color4f(0, 0, 0, 0.08f);
    const struct { int blends; int level; } stops[] = {{10, 110}, {100, 0}};
    // Counts blends over both stops: the first round draws 10, the second only the 90 still needed
    // to reach 100.
    int done = 0;
    for (const auto& stop : stops) {
        // Each round ends by drawing to the window, so the target, viewport, blending, texturing
        // and colour all have to be set again here. With texturing left on, the second round would
        // blend the copied picture instead of plain black.
        fgl_bind_framebuffer_ext(GL_FRAMEBUFFER_EXT, framebuffer);
        fgl_viewport(0, 0, 64, 64);
        fgl_enable(GL_BLEND);
        fgl_disable(GL_TEXTURE_2D);
        fgl_color4f(0, 0, 0, 0.08f);
        for (; done < stop.blends; ++done) layer_quad(0, 0, 64, 64, 1, 1);
        fgl_read_buffer(GL_COLOR_ATTACHMENT0_EXT);
        fgl_bind_texture(GL_TEXTURE_2D, copy);
        // Copies from the frame buffer bound at this moment, so it must come before the switch
        // back to the window.
        fgl_copy_tex_sub_image2d(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 64, 64);
        fgl_bind_framebuffer_ext(GL_FRAMEBUFFER_EXT, 0);
        fgl_viewport(0, 0, 640, 480);
        // The copied alpha has dropped well below 1, so blending would mix in the window's old
        // contents and spoil the measured level.
        fgl_disable(GL_BLEND);
        fgl_enable(GL_TEXTURE_2D);
        fgl_tex_envi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        fgl_color4f(1, 1, 1, 1);
        // The projection still spans 64 units while the viewport is now the whole window, so this
        // quad fills all 640 x 480 pixels. The picture is one flat colour, so checking a corner is
        // enough.
        layer_quad(0, 0, 64, 64, 1, 1);
        EXPECT_EQ(fgl_get_error(), GLenum(GL_NO_ERROR));
        const std::vector<uint8_t> rgba = egl_read_rgba();
        int largest = 0;
        for (int y = 480 - 64; y < 480; ++y)   // the lower-left 64 x 64, rows top first
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c)
                    largest = std::max(largest, std::abs(int(rgba[size_t(y * 640 + x) * 4 + c]) - stop.level));
        // One level of slack covers rounding, such as 110.4 being compared with 110.
        EXPECT_LE(largest, 1) << "after " << stop.blends << " blends";
    }
    fgl_delete_textures(1, &copy);
    fgl_delete_framebuffers_ext(1, &framebuffer);
    fgl_delete_renderbuffers_ext(1, &colour);
}
