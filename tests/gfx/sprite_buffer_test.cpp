// The reduced-resolution sprite buffer against drawing directly, in the real Mesa
// context: the same picture at full resolution, the same inside the sprites at half,
// depth drawn into it hides what lies behind, and the caller's state comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "gfx/gfx.h"
#include "tests/gl_context.h"

namespace {

struct Sprite { float x, y, z, h, r, g, b, a; bool additive; };

// 640 x 480 pixels over 16 x 12 units, eye at the origin looking down -z.
void sprite_view() {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8, 8, -6, 6, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    // A backdrop of coloured stripes, so blending over it shows.
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    for (int i = 0; i < 16; ++i) {
        glColor3f(float(i % 4) / 3.0f, float(i % 3) / 2.0f, float(i % 5) / 4.0f);
        glVertex3f(float(i - 8), -6, -50);
        glVertex3f(float(i - 7), -6, -50);
        glVertex3f(float(i - 7), 6, -50);
        glVertex3f(float(i - 8), 6, -50);
    }
    glEnd();
}

// Untextured, flat sprites (opaque or not), over or added, depth-tested and unwritten.
void draw_sprites(const std::vector<Sprite>& list) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    for (const Sprite& s : list) {
        sprite_blend(s.additive);
        draw_billboard_quad(m, s.x, s.y, s.z, s.h, s.r, s.g, s.b, s.a);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

const std::vector<Sprite> sprites = {
    {-3.0f, 0.0f, -20, 2.5f, 0.9f, 0.2f, 0.1f, 1.0f, false},  // opaque
    {-1.0f, 1.0f, -21, 2.0f, 0.1f, 0.8f, 0.3f, 0.5f, false},
    {2.0f, -1.0f, -22, 3.0f, 0.3f, 0.3f, 0.9f, 0.75f, false},
    {1.0f, 2.0f, -23, 1.5f, 0.6f, 0.5f, 0.1f, 0.5f, true},   // added
    {4.0f, 1.0f, -19, 2.0f, 1.0f, 1.0f, 1.0f, 0.25f, false},
};

std::vector<uint8_t> draw_directly() {
    use_sprite_buffer(0);
    sprite_view();
    draw_sprites(sprites);
    return gl_read_rgba();
}

std::vector<uint8_t> draw_buffered(float scale) {
    use_sprite_buffer(1);
    sprite_view();
    EXPECT_TRUE(begin_sprite_buffer(scale));
    draw_sprites(sprites);
    end_sprite_buffer();
    use_sprite_buffer(-1);
    return gl_read_rgba();
}

int difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y) {
    const size_t i = size_t(y * 640 + x) * 4;
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
    return d;
}

TEST(ParticleBuffer, FullResolutionCompositeEqualsDrawingDirectly) {
    ASSERT_TRUE(gl_test_context());
    const std::vector<uint8_t> direct = draw_directly();
    const std::vector<uint8_t> buffered = draw_buffered(1.0f);
    int worst = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) worst = std::max(worst, difference(direct, buffered, x, y));
    EXPECT_LE(worst, 1);
    // The sprites changed the picture at all.
    sprite_view();
    EXPECT_GT(difference(direct, gl_read_rgba(), 200, 240), 50);
}

TEST(ParticleBuffer, HalfResolutionEqualsDrawingDirectlyInsideTheSprites) {
    ASSERT_TRUE(gl_test_context());
    const std::vector<uint8_t> direct = draw_directly();
    const std::vector<uint8_t> buffered = draw_buffered(0.5f);
    // The opaque sprite's inside (centre (-3, 0), half-size 2.5: pixels 100..300 x 140..340)
    // away from its edge and from the others, and the backdrop far from every sprite.
    for (const auto& [x0, y0, x1, y1] : {std::array<int, 4>{110, 150, 170, 330}, {10, 420, 630, 470}}) {
        int worst = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) worst = std::max(worst, difference(direct, buffered, x, y));
        EXPECT_LE(worst, 1) << x0 << "," << y0;
    }
    // Inside a translucent one (the third, over the stripes): within rounding of the
    // premultiplied colour and coverage.
    int worst = 0;
    for (int y = 290; y < 390; ++y)
        for (int x = 440; x < 470; ++x) worst = std::max(worst, difference(direct, buffered, x, y));
    EXPECT_LE(worst, 2);
}

TEST(ParticleBuffer, DepthDrawnIntoTheBufferHidesSpritesBehindIt) {
    ASSERT_TRUE(gl_test_context());
    use_sprite_buffer(1);
    sprite_view();
    ASSERT_TRUE(begin_sprite_buffer(0.5f));
    // An occluder over the left half, nearer than every sprite, depth only.
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_QUADS);
    glVertex3f(-8, -6, -10);
    glVertex3f(0, -6, -10);
    glVertex3f(0, 6, -10);
    glVertex3f(-8, 6, -10);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    draw_sprites({{-3.0f, 0.0f, -20, 2.5f, 1, 1, 1, 1, false}, {3.0f, 0.0f, -20, 2.5f, 1, 1, 1, 1, false}});
    end_sprite_buffer();
    use_sprite_buffer(-1);
    const std::vector<uint8_t> picture = gl_read_rgba();
    const Rgba hidden = gl_pixel(200, 240), shown = gl_pixel(440, 240);
    EXPECT_LT(hidden.r, 250);   // the backdrop stripe, not white
    EXPECT_EQ(shown.r, 255);
    EXPECT_EQ(shown.g, 255);
    (void)picture;
}

// The composite kept to rectangles and depth-tested at a plane: a white sprite over the
// whole view, composited over the lower half at the plane z = -20, shows there except
// where a nearer quad (z = -10, over the left half) holds the depth; the upper half and
// the nearer quad keep their colours.
TEST(ParticleBuffer, CompositeInRectanglesIsDepthTestedAtItsPlane) {
    ASSERT_TRUE(gl_test_context());
    use_sprite_buffer(1);
    sprite_view();
    glEnable(GL_DEPTH_TEST);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3f(-8, -6, -10);
    glVertex3f(0, -6, -10);
    glVertex3f(0, 6, -10);
    glVertex3f(-8, 6, -10);
    glEnd();
    const Rgba backdrop_top = gl_pixel(500, 80);  // y from the top
    ASSERT_TRUE(begin_sprite_buffer(0.5f));
    draw_sprites({{0.0f, 0.0f, -20, 20.0f, 1, 1, 1, 1, false}});
    // glOrtho(.., 1, 100): normalised depth of eye z -20.
    const float ndc_z = (-2.0f / 99.0f) * -20.0f - 101.0f / 99.0f;
    const PixelRect lower_half[2] = {{0, 0, 320, 240}, {320, 0, 320, 240}};
    glDepthFunc(GL_LESS);
    end_sprite_buffer_in(lower_half, 2, ndc_z);
    use_sprite_buffer(-1);
    const Rgba shown = gl_pixel(500, 380), occluded = gl_pixel(100, 380);
    const Rgba outside = gl_pixel(500, 80), occluded_outside = gl_pixel(100, 80);
    EXPECT_EQ(shown.r, 255);
    EXPECT_EQ(shown.b, 255);
    EXPECT_EQ(occluded.r, 0);
    EXPECT_EQ(occluded.g, 255);
    EXPECT_EQ(occluded_outside.r, 0);
    EXPECT_EQ(outside.r, backdrop_top.r);
    EXPECT_EQ(outside.b, backdrop_top.b);
    // Depth is tested, never written: where the composite showed, the cleared depth is left.
    float depth = 0.0f;
    glReadPixels(500, 100, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// glOrtho(.., 1, 100) of sprite_view: the normalised depth of eye z.
float ortho_ndc(float eye_z) { return (-2.0f / 99.0f) * eye_z - 101.0f / 99.0f; }

// The largest channel difference over window pixels x0 .. x1-1, y0 .. y1-1 (y from the bottom).
int worst_in(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1) {
    int worst = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) worst = std::max(worst, difference(a, b, x, 479 - y));
    return worst;
}

// A box composited over the copied frame at a quarter of the resolution: one opaque
// sprite (window pixels 100 .. 300 x 60 .. 260) shows inside the box as drawn directly,
// and the box's pixels beyond the sprite are the frame as copied, though something else
// was drawn over them after the copy; the caller's scissor comes back.
TEST(ParticleBuffer, BoxCompositeOverTheCopyEqualsTheSpriteDrawnDirectly) {
    ASSERT_TRUE(gl_test_context());
    const std::vector<Sprite> opaque = {{-3.0f, -2.0f, -20, 2.5f, 0.9f, 0.2f, 0.1f, 1.0f, false}};
    use_sprite_buffer(0);
    sprite_view();
    draw_sprites(opaque);
    const std::vector<uint8_t> direct = gl_read_rgba();

    use_sprite_buffer(1);
    sprite_view();
    const PixelRect box{80, 80, 240, 160};
    copy_frame_under(box);
    // What a nearer class would have composited there: white over the box and above it.
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(-6, -4, -10);
    glVertex3f(0, -4, -10);
    glVertex3f(0, 2, -10);
    glVertex3f(-6, 2, -10);
    glEnd();
    glScissor(5, 6, 7, 8);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(begin_sprite_buffer_under(0.25f, box));
    draw_sprites(opaque);
    glEnable(GL_DEPTH_TEST);
    end_sprite_buffer_over_copy(nullptr, 0, &box, 1, ortho_ndc(-20.0f));
    use_sprite_buffer(-1);
    const std::vector<uint8_t> buffered = gl_read_rgba();
    EXPECT_LE(worst_in(direct, buffered, 110, 80, 290, 240), 1);  // the sprite, to the box's top and bottom
    EXPECT_LE(worst_in(direct, buffered, 80, 80, 90, 240), 1);    // the frame put back left of it
    EXPECT_EQ(difference(direct, buffered, 310, 479 - 100), 0);   // right of it, texel for pixel
    EXPECT_GT(difference(direct, buffered, 200, 479 - 300), 100);  // above the box the white stays
    GLint scissor[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(scissor[0], 5);
    EXPECT_EQ(scissor[3], 8);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Four rows of translucent sprites (planes z = -26, -24, -22, -20, back to front; blue,
// green, red, white, nearer ones fainter) over grey ground in five stripes: behind every row, between each pair of planes, in front of all.
// Drawn directly, depth-tested, each stripe shows the rows in front of its ground. Through
// the buffer: the frame copied, then per class c (nearest first) the rows >= c composited
// over the copy at row c's plane; the lower half is that box, and every pixel of it
// matches drawing directly, the stripes' edges included.
TEST(ParticleBuffer, BoxCompositesAtTheirPlanesAreDepthTestedLikeTheSprites) {
    ASSERT_TRUE(gl_test_context());
    const float planes[4] = {-26, -24, -22, -20};
    const float grounds[5] = {-30, -25, -23, -21, -15};
    const std::vector<Sprite> rows = {{0, 0, planes[0], 20.0f, 0, 0, 1, 0.8f, false},
                                      {0, 0, planes[1], 20.0f, 0, 1, 0, 0.5f, false},
                                      {0, 0, planes[2], 20.0f, 1, 0, 0, 0.4f, false},
                                      {0, 0, planes[3], 20.0f, 1, 1, 1, 0.3f, false}};
    auto ground = [&] {
        sprite_view();
        glEnable(GL_DEPTH_TEST);
        glBegin(GL_QUADS);
        for (int k = 0; k < 5; ++k) {
            const float x0 = -8.0f + 3.2f * float(k), x1 = x0 + 3.2f;
            glColor3f(0.5f, 0.5f, 0.5f);
            glVertex3f(x0, -6, grounds[k]);
            glVertex3f(x1, -6, grounds[k]);
            glVertex3f(x1, 6, grounds[k]);
            glVertex3f(x0, 6, grounds[k]);
        }
        glEnd();
    };
    use_sprite_buffer(0);
    ground();
    draw_sprites(rows);
    const std::vector<uint8_t> direct = gl_read_rgba();

    use_sprite_buffer(1);
    ground();
    const PixelRect box{0, 0, 640, 240};
    copy_frame_under(box);
    for (int c = 3; c >= 0; --c) {
        ASSERT_TRUE(begin_sprite_buffer_under(0.25f, box));
        glDisable(GL_DEPTH_TEST);
        sprite_blend(false);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (size_t r = size_t(c); r < 4; ++r)
            draw_billboard_quad(m, 0, 0, planes[r], 20.0f, rows[r].r, rows[r].g, rows[r].b, rows[r].a);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        end_sprite_buffer_over_copy(nullptr, 0, &box, 1, ortho_ndc(planes[c]));
        glDepthMask(GL_TRUE);
    }
    use_sprite_buffer(-1);
    const std::vector<uint8_t> buffered = gl_read_rgba();
    EXPECT_LE(worst_in(direct, buffered, 0, 0, 640, 240), 2);
    // The five classes look different, so a wrong class would show: neighbouring
    // stripes differ by more than 15 levels in some channel.
    for (int k = 0; k < 4; ++k) {
        const size_t a = size_t((479 - 100) * 640 + 64 + 128 * k) * 4, b = a + 128 * 4;
        int most = 0;
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(direct[a + c]) - int(direct[b + c])));
        EXPECT_GT(most, 15) << "stripes " << k << " and " << k + 1;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(ParticleBuffer, PutsBackTheFramebufferViewportAndBlending) {
    ASSERT_TRUE(gl_test_context());
    use_sprite_buffer(1);
    sprite_view();
    glViewport(10, 20, 600, 400);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_TRUE(begin_sprite_buffer(0.5f));
    GLint inside[4];
    glGetIntegerv(GL_VIEWPORT, inside);
    EXPECT_EQ(inside[2], 300);
    EXPECT_EQ(inside[3], 200);
    sprite_blend(false);
    end_sprite_buffer();
    use_sprite_buffer(-1);
    GLint viewport[4], framebuffer = -1, src = 0, dst = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[2], 600);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(src, GL_DST_COLOR);
    EXPECT_EQ(dst, GL_ZERO);
    EXPECT_FLOAT_EQ(clear[3], 0.4f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glViewport(0, 0, 640, 480);
    glClearColor(0, 0, 0, 0);
}

TEST(ParticleBuffer, SoftwareRasterisersAreKnownByName) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 Software Rasterizer",
                             "GDI Generic",
                             "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), "
                             "SwiftShader driver)"})
        EXPECT_TRUE(software_rasteriser(name)) << name;
    for (const char* name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600", ""})
        EXPECT_FALSE(software_rasteriser(name)) << name;
    EXPECT_FALSE(software_rasteriser(nullptr));
}

}  // namespace
