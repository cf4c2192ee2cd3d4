// The rocket: its embedded mesh, the scene clock, the exhaust tables as the
// sprites really come out of the GL, the random draws of a rocket drawing and
// the reflection combined onto the lit hull.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/arena.h"
#include "assets/assets.h"
#include "core/random.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "tests/feedback.h"
#include "tests/gl_context.h"

namespace {

const MeshChunk* rocket() { return static_cast<const MeshChunk*>(rocket_mesh()); }

struct MeshVertex { float s, t, nx, ny, nz, x, y, z; };

std::vector<MeshVertex> rocket_vertices() {
    const uint8_t* root = static_cast<const uint8_t*>(rocket_mesh());
    std::vector<MeshVertex> vertices(mesh_vertex_count(rocket()));
    std::memcpy(vertices.data(), root + 8 + 12, vertices.size() * sizeof(MeshVertex));  // root header, "vert" header
    return vertices;
}

// A sprite as it came out of feedback: centre, half-size and colour.
struct Sprite { float x, y, z, half, r, g, b, a; };

// Groups the trailing polygons into sprites of `per_sprite` polygons each.
std::vector<Sprite> trailing_sprites(const std::vector<FeedbackPolygon>& polygons, int per_sprite, int count) {
    std::vector<Sprite> sprites;
    const size_t first = polygons.size() - size_t(per_sprite * count);
    for (int k = 0; k < count; ++k) {
        float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
        const FeedbackVertex& v0 = polygons[first + k * per_sprite][0];
        for (int p = 0; p < per_sprite; ++p)
            for (const FeedbackVertex& v : polygons[first + k * per_sprite + p]) {
                lo_x = std::min(lo_x, v.x), hi_x = std::max(hi_x, v.x);
                lo_y = std::min(lo_y, v.y), hi_y = std::max(hi_y, v.y);
            }
        sprites.push_back({(lo_x + hi_x) / 2, (lo_y + hi_y) / 2, v0.z, (hi_x - lo_x) / 2, v0.r, v0.g, v0.b, v0.a});
    }
    return sprites;
}

class Rocket : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gl_test_context());
        ASSERT_EQ(init_chrome_envmap(), 1);
        ASSERT_EQ(init_glow_and_silo(), 1);
        ASSERT_EQ(init_exhaust_tables(), 1);
    }
};

// The exhaust fades as the eye nears it, so the feedback tests look at the rocket from
// `away` units behind its tail (eye z = object z - away), where every sprite is whole.
constexpr float away = 64.0f;
constexpr float reach = 70.0f;   // the feedback cube holds z = 4 - away .. 18 - away

std::vector<FeedbackPolygon> feedback_from_afar(const std::function<void()>& draw) {
    return feedback_polygons(reach, [&draw] {
        glTranslatef(0, 0, -away);
        draw();
    });
}

// Sprites an exhaust sends: 31 smoke rows (the last, of alpha 0, is never sent) and
// 32 flame rows; trailing sprite k < 31 is smoke row k, trailing sprite 31 + k flame row k.
constexpr int sprites_sent = 63;
constexpr int first_flame = 31;

// Polygons one sprite makes in feedback (a quad may come back as one or two polygons).
int polygons_per_sprite() {
    const size_t n = feedback_from_afar([] { draw_rocket_exhaust(0); }).size();
    return int(n / sprites_sent);
}

}  // namespace

TEST(RocketMesh, OneTrianglePartOf1788VerticesShapedLikeTheRocket) {
    EXPECT_EQ(mesh_vertex_count(rocket()), 1788u);
    ASSERT_EQ(mesh_part_count(rocket()), 1);
    const std::vector<MeshVertex> v = rocket_vertices();
    float lo_z = 1e9f, hi_z = -1e9f, reach = 0, body = 0;
    for (const MeshVertex& p : v) {
        lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
        const float r = std::hypot(p.x, p.y);
        reach = std::max(reach, r);
        if (p.z < 0 && p.z > -2) body = std::max(body, r);  // ahead of the fins
        EXPECT_NEAR(std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz), 1.0f, 1e-4f);
    }
    EXPECT_NEAR(lo_z, -6.24f, 0.01f);  // the nose tip
    EXPECT_LE(hi_z, 4.0f);             // the nozzle exit, where the exhaust starts
    EXPECT_GE(hi_z, 3.9f);
    EXPECT_NEAR(reach, 3.4f, 0.1f);    // the fin tips
    EXPECT_NEAR(body, 1.0f, 0.1f);     // the body (its porthole frame included)
    // Fins only near the tail: nothing beyond radius 1.2 ahead of z = 0.
    for (const MeshVertex& p : v) {
        if (p.z < 0) {
            EXPECT_LT(std::hypot(p.x, p.y), 1.2f);
        }
    }
    // Wound counter-clockwise from outside: each triangle's winding agrees with its normals.
    int backwards = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        const MeshVertex &a = v[i], &b = v[i + 1], &c = v[i + 2];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
        const float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        if (nx * (a.nx + b.nx + c.nx) + ny * (a.ny + b.ny + c.ny) + nz * (a.nz + b.nz + c.nz) <= 0) ++backwards;
    }
    EXPECT_EQ(backwards, 0);
}

TEST(SceneClock, SecondsAndDepthCountFromTheOrigin) {
    const struct { int origin_ms, now_ms; double speed, offset, seconds, depth; } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1500, 2000, 10, 3, 0.5, -8},
        {1000, 4000, 2.5, -20, 3, 12.5},
        {5000, 4000, 4, 0, -1, 4},
    };
    for (const auto& c : cases) {
        set_scene_clock(c.origin_ms);
        EXPECT_DOUBLE_EQ(scene_seconds(c.now_ms), c.seconds);
        EXPECT_DOUBLE_EQ(rocket_depth(c.now_ms, c.speed, c.offset), c.depth);
    }
}

TEST(SceneClock, ReflectionMapIsZeroUntilTheOrnamentSceneSetsIt) {
    EXPECT_EQ(reflection_texture(), 0);
    set_reflection_map(7);
    EXPECT_EQ(reflection_texture(), 7);
    set_reflection_map(0);
}

TEST_F(Rocket, ExhaustSpritesFollowTheTablesBehindTheNozzle) {
    const int per_sprite = polygons_per_sprite();
    ASSERT_GE(per_sprite, 1);
    random_seed(4242);
    // At t = pi / 60 the pulse is 1 + 0.2 cos(pi / 2): the table's own sizes.
    const double t = std::acos(-1.0) / 60.0;
    const std::vector<Sprite> s = trailing_sprites(feedback_from_afar([t] { draw_rocket_exhaust(t); }),
                                                   per_sprite, sprites_sent);
    random_seed(4242);
    for (int i = 0; i < 32; ++i) {
        const double d = i / 31.0;
        const float jx = float(random_next()) / 32767.0f, jy = float(random_next()) / 32767.0f;
        const Sprite& flame = s[first_flame + i];
        EXPECT_NEAR(flame.x, 0, 1e-3) << "flame " << i;
        EXPECT_NEAR(flame.y, 0, 1e-3) << "flame " << i;
        EXPECT_NEAR(flame.z, 4 + 6 * d - away, 1e-3) << "flame " << i;
        EXPECT_NEAR(flame.half, 1 - d, 1e-3) << "flame " << i;
        EXPECT_NEAR(flame.a, 1, 1e-6);
        if (i == 31) break;   // the last smoke row has alpha 0: drawn values, no sprite
        const Sprite& smoke = s[i];
        EXPECT_NEAR(smoke.x, jx * 0.5f, 1e-3) << "smoke " << i;
        EXPECT_NEAR(smoke.y, jy * 0.5f, 1e-3) << "smoke " << i;
        EXPECT_NEAR(smoke.z, 4 + 14 * d - away, 1e-3) << "smoke " << i;
        EXPECT_NEAR(smoke.half, 4 * (d + 0.4), 1e-3) << "smoke " << i;
        EXPECT_NEAR(smoke.r, 0.8 * (1 - d) + 0.1 * d, 1e-5);
        EXPECT_FLOAT_EQ(smoke.g, smoke.r);
        EXPECT_FLOAT_EQ(smoke.b, smoke.r);
        EXPECT_NEAR(smoke.a, 1 - d, 1e-5);
    }
    // The colour ends: a blue core at the nozzle, orange-red at the tip; grey smoke fading out.
    const double d30 = 30.0 / 31.0, grey30 = 0.8 * (1 - d30) + 0.1 * d30;
    const struct { const Sprite& sprite; float r, g, b, a; } ends[] = {
        {s[first_flame], 0.1f, 0.15f, 1.0f, 1.0f}, {s[first_flame + 31], 1.0f, 0.3f, 0.05f, 1.0f},
        {s[0], 0.8f, 0.8f, 0.8f, 1.0f}, {s[30], float(grey30), float(grey30), float(grey30), float(1 - d30)},
    };
    for (const auto& e : ends) {
        EXPECT_NEAR(e.sprite.r, e.r, 1e-5);
        EXPECT_NEAR(e.sprite.g, e.g, 1e-5);
        EXPECT_NEAR(e.sprite.b, e.b, 1e-5);
        EXPECT_NEAR(e.sprite.a, e.a, 1e-5);
    }
}

TEST_F(Rocket, PlacedRocketHasNoMotionAPulseOf1Point2AndTakes64RandomValues) {
    const int per_sprite = polygons_per_sprite();
    set_rocket_reflection(-1);
    set_scene_clock(0);
    random_seed(99);
    const std::vector<FeedbackPolygon> polygons = feedback_from_afar([] { draw_rocket(0, 0, 0); });
    const int after = random_next();
    random_seed(99);
    for (int k = 0; k < 64; ++k) (void)random_next();
    EXPECT_EQ(after, random_next());   // exactly 64 values were drawn

    // The hull came first, unmoved: the faces toward the viewer end at the nozzle exit, z = 4.
    float hi_z = -1e9f;
    ASSERT_GT(polygons.size(), size_t(sprites_sent * per_sprite));
    for (size_t k = 0; k + size_t(sprites_sent * per_sprite) < polygons.size(); ++k)
        for (const FeedbackVertex& v : polygons[k]) hi_z = std::max(hi_z, v.z);
    EXPECT_NEAR(hi_z, 4.0f - away, 1e-3f);

    const std::vector<Sprite> s = trailing_sprites(polygons, per_sprite, sprites_sent);
    for (int i = 0; i < 32; ++i) {
        const double d = i / 31.0;
        EXPECT_NEAR(s[first_flame + i].half, 1.2 * (1 - d), 1e-3) << "flame " << i;
        EXPECT_NEAR(s[first_flame + i].z, 4 + 6 * d - away, 1e-3) << "flame " << i;
        if (i < 31) {
            EXPECT_NEAR(s[i].half, 4 * (d + 0.4), 1e-3) << "smoke " << i;   // smoke does not pulse
        }
    }
    // The modelview is left as place_rocket made it: for time 0 the caller's, unmoved.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], k == 14 ? -away : k % 5 == 0 ? 1.0f : 0.0f);
}

TEST_F(Rocket, ReflectionMixesAQuarterOfTheTextureIntoTheLitHull) {
    // A plain red texture as the reflection.
    GLuint red = 0;
    const uint8_t texels[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    glGenTextures(1, &red);
    glBindTexture(GL_TEXTURE_2D, red);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    auto draw_hull = [](int reflection) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-8, 8, -6, 6, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float light[4] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glEnable(GL_LIGHT0);
        glRotatef(90, 0, 1, 0);   // nose to the left, seen from the side
        set_rocket_reflection(reflection);
        glColor4f(0.2f, 0.2f, 0.4f, 0.75f);
        draw_rocket_hull();
        glPopAttrib();
        return gl_pixel(320, 240);   // the middle of the body, facing the viewer and the light
    };
    const Rgba lit = draw_hull(-1);
    EXPECT_GT(lit.b, 80);           // lit and untextured: the hull's own blue
    EXPECT_EQ(gl_pixel(320, 20).b, 0);  // background above the body
    const Rgba mixed = draw_hull(int(red));
    EXPECT_NEAR(mixed.r, 0.75 * lit.r + 0.25 * 255, 3);
    EXPECT_NEAR(mixed.g, 0.75 * lit.g, 3);
    EXPECT_NEAR(mixed.b, 0.75 * lit.b, 3);
    set_rocket_reflection(-1);
}

// The hull lights itself: drawn after a layer that left no light at all and after one
// that left the planet's rig (sun, four fills, no ambient), it comes out the same and
// bright enough to read.
TEST_F(Rocket, HullLooksTheSameWhateverLightsTheLayerLeft) {
    auto draw_side_view = [](const std::function<void()>& caller_lights) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 4.0 / 3.0, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        caller_lights();
        glLoadIdentity();
        glTranslatef(0, 0, -18);
        glRotatef(90, 0, 1, 0);   // nose to the left
        set_rocket_reflection(-1);
        glColor4f(0.2f, 0.2f, 0.4f, 0.75f);
        draw_rocket_hull();
        glPopAttrib();
        // Mean colour of the pixels the hull covers.
        const std::vector<uint8_t> rgba = gl_read_rgba();
        double sum[3] = {0, 0, 0};
        int covered = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i] + rgba[i + 1] + rgba[i + 2] == 0) continue;
            for (int c = 0; c < 3; ++c) sum[c] += rgba[i + c];
            ++covered;
        }
        EXPECT_GT(covered, 5000);
        return std::array<double, 3>{sum[0] / covered, sum[1] / covered, sum[2] / covered};
    };
    const auto unlit = draw_side_view([] {
        GLint lights = 8;
        glGetIntegerv(GL_MAX_LIGHTS, &lights);
        for (int i = 0; i < lights; ++i) glDisable(GLenum(GL_LIGHT0 + i));
        glDisable(GL_LIGHTING);
    });
    const auto planet = draw_side_view([] {
        glRotatef(120, 0.3f, 1, 0.2f);
        set_planet_lights();
        const float no_ambient[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, no_ambient);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, no_ambient);
    });
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(unlit[c], planet[c], 1.0) << "channel " << c;
    const double luma = 0.299 * unlit[0] + 0.587 * unlit[1] + 0.114 * unlit[2];
    EXPECT_GT(luma, 110.0);   // the frog scene's hull reads at about 150
    EXPECT_GT(unlit[2], unlit[0]);   // still the hull's blue
}

// The exhaust seen from inside its trail (the eye at the nozzle) sends only the sprites
// that have not faded out, yet draws the same 64 random values, so whatever runs after
// a rocket sees the same sequence wherever the eye was.
TEST_F(Rocket, ExhaustAtTheEyeIsSkippedButDrawsTheSameRandomValues) {
    const int per_sprite = polygons_per_sprite();
    ASSERT_GE(per_sprite, 1);
    const struct { float eye_z; size_t lo, hi; float alpha_lo, alpha_hi; } cases[] = {
        {-away, 63, 63, 47.9f, 48.1f},   // from afar: every sprite at its row's strength
        {0.0f, 63, 63, 30.0f, 42.0f},    // at the nozzle, 2.5 to 4 half-sizes off: all sent, fainter
        {-10.0f, 30, 55, 20.0f, 40.0f},  // inside the smoke: the rows around the eye are skipped
    };
    for (const auto& c : cases) {
        random_seed(777);
        const std::vector<FeedbackPolygon> polygons = feedback_polygons(reach, [&c] {
            glTranslatef(0, 0, c.eye_z);
            draw_rocket_exhaust(0);
        });
        const int after = random_next();
        random_seed(777);
        for (int k = 0; k < 64; ++k) (void)random_next();
        EXPECT_EQ(after, random_next()) << "eye at " << c.eye_z;   // 64 values, whatever was sent
        const size_t sprites = polygons.size() / size_t(per_sprite);
        EXPECT_GE(sprites, c.lo) << "eye at " << c.eye_z;
        EXPECT_LE(sprites, c.hi) << "eye at " << c.eye_z;
        // Summed alpha of the sprites sent (the rows' own: 16 smoke + 32 flame).
        float alpha = 0;
        for (size_t k = 0; k < polygons.size(); k += size_t(per_sprite)) alpha += polygons[k][0].a;
        EXPECT_GE(alpha, c.alpha_lo) << "eye at " << c.eye_z;
        EXPECT_LE(alpha, c.alpha_hi) << "eye at " << c.eye_z;
    }
}

namespace {

// The GL state a warm-up could disturb, gathered for comparison.
std::vector<double> gl_state_snapshot() {
    std::vector<double> s;
    for (GLenum e : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG, GL_LIGHTING, GL_TEXTURE_1D, GL_TEXTURE_2D,
                     GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_COLOR_MATERIAL,
                     GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
        s.push_back(glIsEnabled(e));
    for (GLenum q : {GL_BLEND_SRC, GL_BLEND_DST, GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK, GL_TEXTURE_BINDING_2D,
                     GL_MATRIX_MODE, GL_UNPACK_ALIGNMENT, GL_PACK_ALIGNMENT, GL_FRAMEBUFFER_BINDING_EXT,
                     GL_FOG_MODE, GL_SHADE_MODEL}) {
        GLint v = 0;
        glGetIntegerv(q, &v);
        s.push_back(v);
    }
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    s.push_back(env);
    for (GLenum q : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX, GL_VIEWPORT, GL_COLOR_WRITEMASK,
                     GL_CURRENT_COLOR, GL_COLOR_CLEAR_VALUE}) {
        float v[16] = {};
        glGetFloatv(q, v);
        s.insert(s.end(), v, v + 16);
    }
    return s;
}

}  // namespace

// The loading phase's warm-ups (the sprites', the silo's, the tunnel's, the snowfield's
// and the look-at's) draw with fixed values and leave every state they touch as they
// found it, an unusual starting state included.
TEST_F(Rocket, WarmUpsLeaveStateAndRandomSequenceAlone) {
    ASSERT_EQ(arena_start(), 1);
    ASSERT_EQ(init_snowfield(), 1);
    ASSERT_EQ(init_earth(), 1);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.25f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3.0f, 2.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_FOG);
    glEnableClientState(GL_NORMAL_ARRAY);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glBindTexture(GL_TEXTURE_2D, chrome_texture());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    const std::vector<double> before = gl_state_snapshot();
    random_seed(77);
    const int first = random_next();
    random_seed(77);
    for (int on : {0, 1}) {   // drawn directly and through the sprite buffer
        use_sprite_buffer(on);
        for (const SceneRecord* record : {&rocket_content, &launch_scenes, &snowfield_scenes, &earth_scenes}) {
            record->warm_up();
            EXPECT_EQ(gl_state_snapshot(), before) << record->name << ", sprite buffer " << on;
        }
    }
    use_sprite_buffer(-1);
    EXPECT_EQ(random_next(), first);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Back to the defaults the other tests expect.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisableClientState(GL_NORMAL_ARRAY);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glColor4f(1, 1, 1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A layer's hull tone holds for its drawings only: back at the default, the hull is the
// one every other scene draws, byte for byte; a lamp at the eye lights the nearer end of
// a hull more than the farther one.
TEST_F(Rocket, HullToneLampShadesByNearnessAndTheDefaultComesBackExactly) {
    // The rocket turned 60 degrees, nose away to the left, tail toward the eye at the right.
    auto draw = [] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(67.5, 4.0 / 3.0, 0.5, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -9);
        glRotatef(60, 0, 1, 0);
        set_rocket_reflection(-1);
        glColor4f(0.2f, 0.2f, 0.4f, 0.75f);
        draw_rocket_hull();
        glPopAttrib();
        return gl_read_rgba();
    };
    // Mean luma of the covered pixels right of the middle minus that left of it.
    auto near_minus_far = [](const std::vector<uint8_t>& s) {
        double sum[2] = {0, 0};
        int n[2] = {0, 0};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t* p = &s[(y * 640 + x) * 4];
                if (p[0] + p[1] + p[2] == 0) continue;
                sum[x >= 320] += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                ++n[x >= 320];
            }
        EXPECT_GT(n[0], 500);
        EXPECT_GT(n[1], 500);
        return sum[1] / n[1] - sum[0] / n[0];
    };
    const std::vector<uint8_t> plain = draw();
    const RocketHullTone lamp = {0.15f, 0.8f, true, 4.0f};
    set_rocket_hull_tone(&lamp);
    const std::vector<uint8_t> lit = draw();
    set_rocket_hull_tone(nullptr);
    EXPECT_TRUE(draw() == plain) << "the default tone must come back exactly";
    EXPECT_GT(near_minus_far(lit), near_minus_far(plain) + 15.0);
}
