// The ornament scene: its records, the struck switch, the loader step's textures and
// the reflection map, and what the layer draws.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "core/random.h"
#include "gfx/gfx.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"

namespace {

constexpr float pi_f = 3.1415927f;

// The loader step changes the embedded picture in place, so it runs once per process.
bool loaded() {
    static int state = 0;
    if (state == 0) state = gl_test_context() && init_gl_helpers() && init_ornament_scene() ? 1 : -1;
    return state == 1;
}

TEST(Ornaments, RecordsStartInPlaceWithTwoRandomPhasesEach) {
    random_seed(0x5EED);
    fill_ornaments();
    random_seed(0x5EED);
    const double xs[8] = {0.5, -0.5, 0.52, 0.1, -0.25, 0.0, -0.3, 0.2};
    for (int i = 0; i < ornament_count; ++i) {
        const Ornament& o = ornament(i);
        const int sway = random_next(), spin = random_next();  // sway phase first
        EXPECT_EQ(o.x, xs[i]) << i;
        EXPECT_EQ(o.y, 0.0) << i;
        EXPECT_DOUBLE_EQ(o.z, -2.0 + i * 1.5 / 7.0) << i;
        EXPECT_EQ(o.spin, 0.0) << i;
        EXPECT_EQ(o.state, 0) << i;
        EXPECT_EQ(o.sway_frequency, 2.092300765514374) << i;
        EXPECT_DOUBLE_EQ(o.sway_phase, (sway * 2.0 / 32767.0 - 1.0) * double(pi_f)) << i;
        EXPECT_DOUBLE_EQ(o.spin_phase, (spin * 2.0 / 32767.0 - 1.0) * double(pi_f)) << i;
        EXPECT_LE(std::fabs(o.sway_phase), double(pi_f)) << i;
    }
    EXPECT_NE(ornament(0).sway_phase, ornament(1).sway_phase);
}

TEST(Ornaments, LoaderStepMakesTwoFurPicturesAndTheReflectionMap) {
    ASSERT_TRUE(loaded());
    EXPECT_FLOAT_EQ(ornament_spin_step(0), pi_f / 128.0f);
    EXPECT_FLOAT_EQ(ornament_spin_step(1), pi_f / 4.0f);
    const GLuint calm = ornament_picture_texture(0), struck = ornament_picture_texture(1);
    const GLuint map = GLuint(reflection_texture());
    EXPECT_NE(calm, 0u);
    EXPECT_NE(struck, calm);
    EXPECT_NE(map, 0u);
    EXPECT_NE(map, calm);
    EXPECT_NE(map, struck);
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, calm);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &w);  // the mip chain reaches 1 x 1
    EXPECT_EQ(w, 1);
    // The reflection map: 256 x 256, a ball on empty corners.
    glBindTexture(GL_TEXTURE_2D, map);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    std::vector<uint8_t> texels(256 * 256 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const uint8_t* corner = &texels[0];
    EXPECT_EQ(corner[0] | corner[1] | corner[2] | corner[3], 0);
    int lit = 0;
    for (size_t i = 0; i < texels.size(); i += 4) lit += texels[i] | texels[i + 1] | texels[i + 2] ? 1 : 0;
    EXPECT_GT(lit, 256 * 256 / 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(Ornaments, StruckOnTheFirstFrameTheRocketIsPastTheMiddleNotAtIt) {
    ASSERT_TRUE(loaded());
    fill_ornaments();
    set_scene_clock(0);
    // rocket_depth = 500 - 138.9 s: exactly 0 at 3600 ms, negative from 3601 ms.
    update_ornaments(3599);
    update_ornaments(3600);
    for (int i = 0; i < ornament_count; ++i) {
        EXPECT_EQ(ornament(i).state, 0) << i;
        EXPECT_FLOAT_EQ(float(ornament(i).spin), 2.0f * pi_f / 128.0f) << i;
    }
    update_ornaments(3601);
    for (int i = 0; i < ornament_count; ++i) {
        EXPECT_EQ(ornament(i).state, 1) << i;
        EXPECT_EQ(ornament(i).sway_frequency, 8.369203062057496) << i;
        // The calm step still applied on the frame of the switch.
        EXPECT_FLOAT_EQ(float(ornament(i).spin), 3.0f * pi_f / 128.0f) << i;
    }
    update_ornaments(3700);
    EXPECT_FLOAT_EQ(float(ornament(0).spin), 3.0f * pi_f / 128.0f + pi_f / 4.0f);
    update_ornaments(0);  // the rocket back on the right: struck stays struck
    EXPECT_EQ(ornament(0).state, 1);
}

// Pixels of the lower screen half that differ from the clear colour.
int drawn_pixels_below(int from_row) {
    const std::vector<uint8_t> screen = gl_read_rgba();
    int n = 0;
    for (int y = from_row; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = &screen[(y * 640 + x) * 4];
            n += p[0] != 0 || p[1] != 0 || p[2] != 0 ? 1 : 0;
        }
    return n;
}

TEST(Ornaments, LayerDrawsTheOrnamentsAlongTheBottom) {
    ASSERT_TRUE(loaded());
    fill_ornaments();
    glViewport(0, 0, 640, 480);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_ornament_scene(52, 0, 3328, 100000, 16);  // first frame: the rocket far to the right
    const int calm = drawn_pixels_below(240);
    EXPECT_GT(calm, 2000);  // eight pictures of about 40 x 40 pixels and their stalks
    for (int i = 0; i < ornament_count; ++i) EXPECT_EQ(ornament(i).state, 0) << i;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_ornament_scene(52, 0, 3328, 100000 + 3700, 16);  // past the middle
    for (int i = 0; i < ornament_count; ++i) EXPECT_EQ(ornament(i).state, 1) << i;
    GLint array_on = 1;
    glGetIntegerv(GL_VERTEX_ARRAY, &array_on);
    EXPECT_EQ(array_on, 0);  // the layer leaves no client array enabled
}

}  // namespace
