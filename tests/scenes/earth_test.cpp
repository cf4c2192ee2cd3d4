// The planet renderer and the Earth scenes: camera and fireball curves, the time
// origin shared across the orbit flight, the glare's random values, and what the
// planet looks like in a real GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/random.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "tests/gl_context.h"

namespace {

constexpr double big_r = 6378159.8091986;
using LayerFnPtr = int (*)(int, int, int, int, int);

void ensure_earth() {
    static bool built = false;
    ASSERT_TRUE(gl_test_context());
    if (!built) {
        random_seed(0xDEADBEEF);
        ASSERT_EQ(init_earth(), 1);
        built = true;
    }
}

// The value the sequence seeded with 12345 gives after n draws.
int value_after(int n) {
    random_seed(12345);
    for (int i = 0; i < n; ++i) (void)random_next();
    return random_next();
}

void earth_projection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(67.5, 4.0 / 3.0, big_r, 5 * big_r);
    glMatrixMode(GL_MODELVIEW);
}

int brightness(Rgba p) { return p.r + p.g + p.b; }

// Pixels of two RGBA read-backs whose largest colour change is 8 levels or more.
int pixels_changed_by_8(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int changed = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
        changed += d >= 8;
    }
    return changed;
}

}  // namespace

TEST(EarthCameras, RiseEndsHalfARadiusBelowAndStaysThere) {
    EXPECT_DOUBLE_EQ(camera_rise_height(0.0), -2.4 * big_r);
    EXPECT_DOUBLE_EQ(camera_rise_height(5.0), -0.5 * big_r);
    for (double t : {5.0, 6.0, 12.0, 40.0}) EXPECT_DOUBLE_EQ(camera_rise_height(t), -0.5 * big_r) << t;
    // The parabola reaches its top smoothly: just before 5 s it is still rising, barely.
    EXPECT_LT(camera_rise_height(4.99), -0.5 * big_r);
    EXPECT_NEAR(camera_rise_height(4.99), -0.5 * big_r, 1e-3 * big_r);
    EXPECT_LT(camera_rise_height(2.0), camera_rise_height(3.0));
}

TEST(EarthCameras, RiseOpensInMotionAndOnlyEverSlows) {
    // From 2.5 s on the rise is the main parabola, -3R at 0 s to -0.5R at 5 s.
    auto main_rise = [](double t) { return t * (big_r - t * big_r / 10.0) - 3.0 * big_r; };
    for (double t : {2.5, 3.0, 4.0, 4.9}) EXPECT_NEAR(camera_rise_height(t), main_rise(t), 1e-6 * big_r) << t;
    // Before it the camera is higher, so more of the globe shows sooner, and it meets the
    // parabola with the parabola's speed: no step in height or speed at the join.
    for (double t : {0.0, 0.5, 1.0, 2.0, 2.4}) EXPECT_GT(camera_rise_height(t), main_rise(t) + 1e-4 * big_r) << t;
    const double h = 1e-4;
    auto speed = [h](double t) { return (camera_rise_height(t + h) - camera_rise_height(t - h)) / (2 * h); };
    EXPECT_NEAR(speed(2.5 - 2 * h), speed(2.5 + 2 * h), 1e-3 * big_r);
    EXPECT_NEAR(speed(h), 0.52 * big_r, 1e-3 * big_r);
    // Rising all the way, never faster than a moment before: no hitch anywhere.
    double last = speed(h);
    for (double t = 0.05; t < 4.99; t += 0.05) {
        const double v = speed(t);
        EXPECT_GT(v, 0.0) << t;
        EXPECT_LE(v, last + 1e-6 * big_r) << t;
        last = v;
    }
}

TEST(EarthCameras, RiseSetsTheModelview) {
    ASSERT_TRUE(gl_test_context());
    for (double t : {0.0, 2.5, 5.0, 9.0}) {
        camera_rise(t);
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        EXPECT_NEAR(m[12], -big_r, 1.0) << t;
        EXPECT_NEAR(m[13], camera_rise_height(t), 1.0) << t;
        EXPECT_NEAR(m[14], -3 * big_r, 1.0) << t;
        EXPECT_NEAR(m[9], 1.0, 1e-6) << t;   // the planet's +z (north) points up on screen
    }
}

TEST(Fireball, DepthAndScaleOverTime) {
    const struct { double t, depth, scale; } cases[] = {
        {0.0, 0.0, 0.0},
        {1.0, 0.18, 0.208},
        {5.0, 0.7, 1.2},
        {9.5, 0.9025, 9.5 * (0.008 * 9.5 + 0.2)},
        {12.0, 0.9025, 12.0 * (0.008 * 12.0 + 0.2)},
        {-1.0, 0.0, -1.0 * (0.2 - 0.008)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(fireball_depth(c.t), c.depth, 1e-12) << c.t;
        EXPECT_NEAR(fireball_scale(c.t), c.scale, 1e-12) << c.t;
    }
    // At 1 s the fireball bulges 0.028R out of the ground.
    EXPECT_NEAR(fireball_scale(1.0) - fireball_depth(1.0), 0.028, 1e-12);
}

TEST(EarthScenes, NewSceneSetsTheOriginOnce) {
    EXPECT_EQ(is_new_scene(100, 5000), 1);
    EXPECT_DOUBLE_EQ(earth_scene_seconds(5000), 0.0);
    EXPECT_EQ(is_new_scene(100, 6000), 0);
    EXPECT_DOUBLE_EQ(earth_scene_seconds(7250), 2.25);
    EXPECT_EQ(is_new_scene(200, 9000), 1);
    EXPECT_DOUBLE_EQ(earth_scene_seconds(9000), 0.0);
}

TEST(EarthScenes, OrbitFlightContinuesAcrossTheLaunchScene) {
    ensure_earth();
    layer_earth_orbit(31, 0, 1984, 10000, 16);
    EXPECT_DOUBLE_EQ(earth_scene_seconds(10000), 0.0);
    layer_earth_orbit(34, 32, 2208, 22000, 16);   // the flight goes on at 12 s
    EXPECT_DOUBLE_EQ(earth_scene_seconds(22000), 12.0);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[13], -0.5 * big_r, 1.0);
}

TEST(SunGlare, FifteenValuesWithTheSunInFrontNoneBehind) {
    ensure_earth();
    earth_projection();
    const struct { float turn; int want; } cases[] = {
        {90.0f, 15},    // sun (+x) turned to -z: straight ahead
        {30.0f, 15},    // in front but off the screen: still 15 (a test of direction)
        {-90.0f, 0},    // straight behind
        {0.0f, 0},      // along +x: in the eye plane (d = 0), not in front
    };
    for (const auto& c : cases) {
        glLoadIdentity();
        glRotatef(c.turn, 0.0f, 1.0f, 0.0f);
        random_seed(12345);
        draw_sun_glare();
        const int next = random_next();
        EXPECT_EQ(next, value_after(c.want)) << c.turn;
        EXPECT_NE(next, value_after(15 - c.want)) << c.turn;
    }
}

TEST(SunGlare, ShinesWhereTheSunIsAndThePlanetCoversIt) {
    ensure_earth();
    earth_projection();
    clear_to_black();
    glLoadIdentity();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);   // sun straight ahead
    draw_sun_glare();
    EXPECT_GT(brightness(gl_pixel(320, 240)), 300);   // the sun's core, centre of the screen
    EXPECT_EQ(brightness(gl_pixel(5, 5)), 0);          // the glare is finite

    // The planet between viewer and sun: its first pass paints over the glare, and the
    // sun lights its far side only, so the glare is hidden and the centre is dark.
    clear_to_black();
    glLoadIdentity();
    glTranslated(0.0, 0.0, -3 * big_r);
    glPushMatrix();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    set_planet_lights();
    draw_sun_glare();
    glPopMatrix();
    draw_planet(0.0);
    EXPECT_LT(brightness(gl_pixel(320, 240)), 60);
}

TEST(Planet, LitDayMapAndCloudsFacingTheSun) {
    ensure_earth();
    earth_projection();
    clear_to_black();
    glLoadIdentity();
    glTranslated(0.0, 0.0, -3 * big_r);
    glPushMatrix();
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);   // sun behind the viewer: the near side is lit
    set_planet_lights();
    draw_sun_glare();
    glPopMatrix();
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);   // north up
    draw_planet(0.0);
    // Planet radius on screen: R / 3R of the half-height at 67.5 degrees.
    const int radius = int(240.0 / std::tan(67.5 * 3.14159265358979 / 360.0) / 3.0 * 1.06);
    int lit = 0, blue = 0;
    for (int y = 240 - radius / 2; y < 240 + radius / 2; y += 4)
        for (int x = 320 - radius / 2; x < 320 + radius / 2; x += 4) {
            const Rgba p = gl_pixel(x, y);
            if (brightness(p) > 120) ++lit;
            if (p.b > p.r + 20) ++blue;
        }
    EXPECT_GT(lit, 100);
    EXPECT_GT(blue, 20);   // oceans of the day map
    EXPECT_EQ(brightness(gl_pixel(320 + radius + 20, 240)), 0);   // black space beside it
    EXPECT_EQ(brightness(gl_pixel(320, 240 - radius - 20)), 0);
    EXPECT_GT(brightness(gl_pixel(320, 240 - radius + 8)), 0);
}

TEST(Debris, MovesByVelocityTimesFrameAndStaysForAZeroFrame) {
    random_seed(0xDEADBEEF);
    ASSERT_EQ(scatter_debris_and_sparks(), 1);
    const DebrisPiece before = debris_pieces()[7];
    move_debris(0.0);
    EXPECT_EQ(debris_pieces()[7].x, before.x);
    EXPECT_EQ(debris_pieces()[7].angle, before.angle);
    move_debris(0.25);
    const DebrisPiece& after = debris_pieces()[7];
    EXPECT_DOUBLE_EQ(after.x, before.x + 0.25 * before.vx);
    EXPECT_DOUBLE_EQ(after.y, before.y + 0.25 * before.vy);
    EXPECT_DOUBLE_EQ(after.z, before.z + 0.25 * before.vz);
    EXPECT_DOUBLE_EQ(after.angle, before.angle + 0.25 * before.spin);
    EXPECT_EQ(after.scale, before.scale);
}

namespace {

void ensure_glow() {
    static bool built = false;
    if (!built) {
        ASSERT_EQ(init_glow_and_silo(), 1);
        built = true;
    }
}

struct Census { int lit, blue, orange; };

Census census() {
    const std::vector<uint8_t> screen = gl_read_rgba();
    Census c{0, 0, 0};
    for (size_t i = 0; i < screen.size(); i += 4) {
        const int r = screen[i], g = screen[i + 1], b = screen[i + 2];
        if (r + g + b > 30) ++c.lit;
        if (b > r + 20) ++c.blue;
        if (r > b + 40 && r > g) ++c.orange;
    }
    return c;
}

}  // namespace

TEST(Fireball, NothingAtTheFirstInstantThenAGlowOverLapland) {
    ensure_earth();
    ensure_glow();
    for (double t : {0.0, 1.0}) {
        earth_projection();
        clear_to_black();
        camera_spin(t);
        place_on_surface(-69.0, 24.5);
        draw_fireball(t);
        const Census c = census();
        if (t == 0.0) {
            EXPECT_EQ(c.lit, 0);   // a point-sized fireball with unbounded sprites: nothing drawn
        } else {
            EXPECT_GT(c.orange, 1000);
        }
    }
}

TEST(Explosion, PlanetUntilFourSecondsThenDebrisAndSparks) {
    ensure_earth();
    ensure_glow();
    random_seed(0xDEADBEEF);
    ASSERT_EQ(scatter_debris_and_sparks(), 1);
    const int start = 3968 + 64 * 100;   // a start no other test has used: t = 0 at the first call
    layer_earth_explosion(62, 0, start, 200000, 0);   // t = 0
    const Census planet = census();
    EXPECT_GT(planet.blue, 500);                        // the day map's oceans
    layer_earth_explosion(62, 20, start, 203900, 16);   // t = 3.9: still the planet, under the fireball
    const DebrisPiece before = debris_pieces()[0];
    EXPECT_EQ(debris_pieces()[0].x, before.x);          // no debris motion before 4 s
    layer_earth_explosion(62, 30, start, 204500, 20);   // t = 4.5
    const Census fire = census();
    EXPECT_LT(fire.blue, 50);                           // the planet is gone
    EXPECT_GT(fire.orange, 2000);                       // sparks around the core of fire
    EXPECT_DOUBLE_EQ(debris_pieces()[0].x, before.x + 0.02 * before.vx);
}

TEST(EarthScenes, LayersLeaveTheStateAsTheyFoundIt) {
    ensure_earth();
    ensure_glow();
    const struct { LayerFnPtr layer; int order, start, ms; } cases[] = {
        {layer_earth_orbit, 31, 1984, 300000},
        {layer_earth_lookat, 46, 2944, 310000},
        {layer_earth_explosion, 62, 3968, 320000},
        {layer_earth_explosion, 62, 3968, 324500},
    };
    for (const auto& c : cases) {
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        c.layer(c.order, 0, c.start, c.ms, 16);
        GLboolean mask = GL_FALSE;
        GLint func = 0;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_TRUE(mask) << c.ms;   // else the next frame's depth clear does nothing
        EXPECT_EQ(func, GL_LESS) << c.ms;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << c.ms;
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << c.ms;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << c.ms;
        GLint depth = -1;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 0) << c.ms;
    }
}

TEST(Fireball, FromFourSecondsItsTransparentHaloChangesNoPixel) {
    ensure_earth();
    ensure_glow();
    // The frame under the halo: the planet with the fireball's transforms applied after it.
    auto frame = [](bool halo) {
        earth_projection();
        clear_to_black();
        camera_spin(4.5);
        glPushMatrix();
        set_planet_lights();
        glPopMatrix();
        draw_planet(4.5);
        place_on_surface(-69.0, 24.5);
        glTranslated(0.0, 0.0, -big_r * fireball_depth(4.5));
        glScaled(fireball_scale(4.5), fireball_scale(4.5), fireball_scale(4.5));
        glDepthRange(0.0, 0.9);
        if (halo) draw_halo(halo_points(), 15, 3.0, 1.0f, 0.5f, 0.2f, 0.0f);
        glDepthRange(0.0, 1.0);
        return gl_read_rgba();
    };
    const std::vector<uint8_t> without = frame(false);
    const std::vector<uint8_t> with = frame(true);
    EXPECT_EQ(with, without);
    // And the scene's own fireball from 4 s on draws nothing over what is there.
    earth_projection();
    clear_to_black();
    camera_spin(4.5);
    place_on_surface(-69.0, 24.5);
    draw_fireball(4.5);
    EXPECT_EQ(census().lit, 0);
}

// The planet's vertex lock covers exactly the vertices its ranges draw: a count, not an
// end position, which matters once the first range starts above vertex 0.
TEST(PlanetLock, SpansFromTheFirstRangeToTheLastRangesEnd) {
    const PlanetDrawRange from_zero[] = {{GL_TRIANGLE_FAN, 0, 10}, {GL_TRIANGLE_STRIP, 10, 40}, {GL_TRIANGLE_FAN, 50, 10}};
    const PlanetDrawRange from_100[] = {{GL_TRIANGLE_FAN, 100, 10}, {GL_TRIANGLE_STRIP, 110, 40}};
    const struct { const PlanetDrawRange* ranges; int n, first, count; } cases[] = {
        {from_zero, 3, 0, 60},
        {from_100, 2, 100, 50},
        {from_100, 1, 100, 10},
        {from_100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const VertexSpan span = planet_lock_span(c.ranges, c.n);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.count, c.count);
    }
}

TEST(EarthScenes, OrbitGlobeKeepsTurningWhileEverythingElseHasSettled) {
    // The camera settles at 5 s; from then to the end of the flight (about 30 s) the
    // globe's turn is what moves. It turns eastward at a steady rate from 0 at t = 0.
    EXPECT_DOUBLE_EQ(orbit_earth_turn(0.0), 0.0);
    for (double t = 5.0; t < 30.0; t += 0.5) EXPECT_NEAR(orbit_earth_turn(t + 0.5) - orbit_earth_turn(t), 2.0, 1e-9) << t;

    // Read back: two frames half a second apart in the still span (15 s and 15.5 s into
    // the flight) differ by 8 levels or more on at least 2 % of the pixels.
    ensure_earth();
    auto frame = [](int ms) {
        layer_earth_orbit(31, 0, 1984, ms, 16);
        return gl_read_rgba();
    };
    (void)is_new_scene(-7, 0);   // a scene start the layer has not seen: the flight starts at 100 s
    const std::vector<uint8_t> first = frame(100000);
    EXPECT_DOUBLE_EQ(earth_scene_seconds(100000), 0.0);
    const std::vector<uint8_t> a = frame(115000), b = frame(115500);
    int changed = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
        changed += d >= 8;
    }
    EXPECT_GE(changed, 640 * 480 / 50);
    EXPECT_FALSE(first == a);
}

TEST(EarthScenes, OrbitOpeningChangesEnoughOfThePictureEveryHalfSecond) {
    // The flight opens on black with the globe's edge rising in: at the first frame and
    // the one half a second later, and at 0.3 s and 0.8 s, at least 2 % of the pixels
    // change by 8 levels or more (the opening's globe alone, without the text over it).
    ensure_earth();
    auto frame = [](int ms) {
        layer_earth_orbit(31, 0, 2024, ms, 16);
        return gl_read_rgba();
    };
    (void)is_new_scene(-9, 0);   // the flight starts at 200 s
    const std::vector<uint8_t> a = frame(200000), b = frame(200500), c = frame(200300), d = frame(200800);
    EXPECT_GE(pixels_changed_by_8(a, b), 640 * 480 / 50);
    EXPECT_GE(pixels_changed_by_8(c, d), 640 * 480 / 50);
    // The first frame already shows the globe: a cap, not an empty screen.
    int lit = 0;
    for (size_t i = 0; i < a.size(); i += 4) lit += std::max({a[i], a[i + 1], a[i + 2]}) >= 24;
    EXPECT_GE(lit, 640 * 480 / 100);
}
