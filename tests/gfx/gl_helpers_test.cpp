// Shared GL helpers in the headless context: quadric, ramp texture, sphere capture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "tests/gl_context.h"

namespace {

TEST(Anisotropy, PlainSubstringTest) {
    const struct { const char* extensions; bool offered; } cases[] = {
        {"GL_EXT_texture_filter_anisotropic", true},
        {"GL_ARB_multitexture GL_EXT_texture_filter_anisotropic GL_EXT_bgra", true},
        {"GL_EXT_texture_filter_anisotropic_plus", true},
        {"GL_ARB_texture_filter_anisotropic GL_EXT_texture_filter", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(offers_anisotropic_filtering(c.extensions), c.offered) << c.extensions;
}

class GlHelpers : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl_test_context());
        ASSERT_EQ(init_gl_helpers(), 1);
    }
    void TearDown() override { release_gl_helpers(); }
};

TEST_F(GlHelpers, RampTextureHoldsTheGreyRamp) {
    EXPECT_NE(shared_quadric(), nullptr);
    glBindTexture(GL_TEXTURE_1D, ramp_texture());
    GLint width = 0, min_filter = 0, wrap = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(min_filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    std::vector<uint8_t> texels(512);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_1D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(texels[2 * i], i);
        ASSERT_EQ(texels[2 * i + 1], i);
    }
    // The driver's maximum anisotropy where offered (llvmpipe's 1-D sampler excepted).
    GLfloat aniso = 0, most = 1;
    glGetTexParameterfv(GL_TEXTURE_1D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (offers_anisotropic_filtering(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) &&
        std::string(renderer).rfind("llvmpipe", 0) != 0)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    EXPECT_EQ(aniso, most);
    glGetError();
    release_gl_helpers();
    EXPECT_EQ(shared_quadric(), nullptr);
}

// Captures the ramp sphere (constant colour at the ramp's dark end) into a 256 x 256 texture.
std::vector<uint8_t> capture_ramp_sphere(bool offscreen) {
    use_offscreen_capture(offscreen);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glColor4f(1, 1, 1, 1);
    begin_sphere_capture(256, 256);
    draw_ramp_sphere(0.2f, 0.4f, 0.6f, 1.0f);
    end_sphere_capture(texture);
    std::vector<uint8_t> texels(256 * 256 * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    use_offscreen_capture(true);
    return texels;
}

TEST_F(GlHelpers, SphereCaptureHasTransparentBlackCorners) {
    glViewport(0, 0, 640, 480);
    const std::vector<uint8_t> t = capture_ramp_sphere(true);
    for (int corner : {0, 255, 255 * 256, 255 * 256 + 255})
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t[corner * 4 + c], 0) << corner;
    // The centre reflects straight back (ramp 0): the constant colour.
    const uint8_t* centre = &t[(128 * 256 + 128) * 4];
    EXPECT_NEAR(centre[0], 51, 2);
    EXPECT_NEAR(centre[1], 102, 2);
    EXPECT_NEAR(centre[2], 153, 2);
    EXPECT_EQ(centre[3], 255);
    // The silhouette touches the square's edges: the middle of each edge is inside.
    EXPECT_GT(t[(128 * 256 + 1) * 4 + 3], 0);
    EXPECT_GT(t[(1 * 256 + 128) * 4 + 3], 0);
    // Everything the capture changed is restored.
    GLint viewport[4], framebuffer = -1;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
}

// The same picture either way, up to one step of the driver's rounding, which
// differs between the window's pixel format and the off-screen RGBA8 buffer.
TEST_F(GlHelpers, OffscreenAndBackBufferCapturesAgree) {
    GLint alpha_bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    const std::vector<uint8_t> offscreen = capture_ramp_sphere(true);
    const std::vector<uint8_t> back = capture_ramp_sphere(false);
    int differing = 0;
    for (size_t i = 0; i < offscreen.size(); ++i) {
        if (alpha_bits == 0 && i % 4 == 3) continue;  // the window keeps no alpha
        if (std::abs(int(offscreen[i]) - int(back[i])) > 1 && differing++ < 8)
            ADD_FAILURE() << "texel " << i / 4 % 256 << "," << i / 4 / 256 << " channel " << i % 4 << ": "
                          << int(offscreen[i]) << " vs " << int(back[i]);
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
