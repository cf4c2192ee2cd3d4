// Scene props made during the loading phase: the chrome sphere map, the glow
// sprite, the silo's wall and floor rings, the tower and eye textures, the
// bevelled chrome boxes and the chrome cylinders. Every name made here lives
// until the process ends.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "assets/assets.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"

namespace {

GLuint chrome = 0;        // step 1
GLuint glow = 0;          // step 3
GLuint glow_small = 0;    // step 3
GLuint ring_disks = 0;    // step 3
GLuint silo_wall = 0;     // step 3
GLuint tower = 0;         // step 11
GLuint eye = 0;           // step 11
GLuint eyeball = 0;       // step 11
constexpr int eyeball_slices = 24, eyeball_stacks = 16;
GLuint slab = 0;          // step 11
GLuint cube = 0;          // step 11
GLuint bolt = 0;          // step 11
GLuint shaft = 0;         // step 11

// One band of the chrome map: 8 rows per 2 pi / 512 step in single precision, so
// the bands repeat every 64 rows; the cosine itself is taken in double.
int chrome_row_value(int row) {
    const float angle = float(8 * row) * 0.012271847f;
    return int(191.0 + 64.0 * std::cos(double(angle)));
}

// A textured quadric as the eyeball and the cylinders use it, normals facing out
// (GLU_OUTSIDE) or in (GLU_INSIDE).
GLUquadric* textured_quadric(GLenum orientation) {
    GLUquadric* q = gluNewQuadric();
    if (!q) return nullptr;
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricOrientation(q, orientation);
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricTexture(q, GL_TRUE);
    return q;
}

// Starts compiling `list` with white, sphere-mapped chrome_texture on.
void begin_chrome_list(GLuint list) {
    glNewList(list, GL_COMPILE);
    use_chrome_sphere_map();
    glColor4f(1, 1, 1, 1);
}

// Turns the texturing of begin_chrome_list off again and ends the list.
void end_chrome_list() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    glEndList();
}


struct Vec3 { float x, y, z; };

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Sends a facet with its normal, wound counter-clockwise seen from outside: the
// corners come in order around the facet and are reversed when they turn the other way.
void emit_facet(const Vec3* corners, int count, Vec3 normal) {
    const bool reverse = dot(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0])), normal) < 0;
    glNormal3f(normal.x, normal.y, normal.z);
    for (int k = 0; k < count; ++k) {
        const Vec3& p = corners[reverse ? count - 1 - k : k];
        glVertex3f(p.x, p.y, p.z);
    }
}

// Component `axis` (0 x, 1 y, 2 z) of v.
float& component(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

void use_chrome_sphere_map() {
    glEnable(GL_TEXTURE_2D);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, chrome);
}

GLuint build_chrome_cylinder_list(double radius, double length, int slices, GLenum orientation) {
    const GLuint list = glGenLists(1);
    begin_chrome_list(list);
    if (GLUquadric* q = textured_quadric(orientation)) {
        gluCylinder(q, radius, radius, length, slices, 1);
        gluDeleteQuadric(q);
    }
    end_chrome_list();
    return list;
}

int init_chrome_envmap() {
    static uint32_t pixels[256 * 256];
    for (int i = 0; i < 256; ++i) {
        const uint32_t v = uint32_t(chrome_row_value(i));
        const uint32_t pixel = v | v << 8 | v << 16 | 0xFF000000u;  // bytes v, v, v, 255
        for (int j = 0; j < 256; ++j) pixels[i * 256 + j] = pixel;
    }
    glGenTextures(1, &chrome);
    glBindTexture(GL_TEXTURE_2D, chrome);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    set_texture_sampling(GL_CLAMP, GL_LINEAR, GL_LINEAR);
    return 1;
}

int init_glow_and_silo() {
    const auto noise = std::make_unique<HeightMap>();
    make_height_map(*noise, 0xBEEF, 4096);
    static uint8_t pixels[256 * 256 * 4];
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            int d = int(2.0 * std::sqrt(double((i - 128) * (i - 128) + (j - 128) * (j - 128))));
            d = d < 0 ? 0 : d > 255 ? 255 : d;
            uint8_t* p = &pixels[(i * 256 + j) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t((noise->cell[i * 256 + j] * (255 - d)) >> 8);
        }
    glGenTextures(1, &glow);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glow);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    set_texture_sampling(GL_CLAMP, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);

    // The same glow averaged over 4 x 4 texel squares, for sprites drawn wider than it:
    // magnified, bilinear filtering of this level looks like the trilinear large texture
    // and costs one lookup a fragment. Its outer ring is made transparent (it holds at
    // most a few levels of alpha), so clamping to the edge texels adds nothing outside
    // the disc.
    constexpr int n = glow_small_size, step = 256 / glow_small_size;
    static uint8_t small[n * n * 4];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            int sum = 0;
            for (int y = 0; y < step; ++y)
                for (int x = 0; x < step; ++x) sum += pixels[((i * step + y) * 256 + j * step + x) * 4 + 3];
            uint8_t* p = &small[(i * n + j) * 4];
            p[0] = p[1] = p[2] = 255;
            const bool border = i == 0 || j == 0 || i == n - 1 || j == n - 1;
            p[3] = border ? 0 : uint8_t((sum + step * step / 2) / (step * step));
        }
    glGenTextures(1, &glow_small);
    glBindTexture(GL_TEXTURE_2D, glow_small);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, small);
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    glDisable(GL_TEXTURE_2D);

    GLUquadric* disks = gluNewQuadric();
    GLUquadric* wall = gluNewQuadric();
    if (!disks || !wall) {
        if (disks) gluDeleteQuadric(disks);
        if (wall) gluDeleteQuadric(wall);
        return 0;
    }
    // Inside orientation: the silo is seen from within, the rings from below.
    for (GLUquadric* q : {disks, wall}) {
        gluQuadricDrawStyle(q, GLU_FILL);
        gluQuadricOrientation(q, GLU_INSIDE);
    }
    ring_disks = glGenLists(1);
    glNewList(ring_disks, GL_COMPILE);
    for (int k = 0; k < 4; ++k) gluDisk(disks, 8.0 * k, 8.0 * k + 4.0, 32, 1);
    glEndList();
    silo_wall = glGenLists(1);
    glNewList(silo_wall, GL_COMPILE);
    gluCylinder(wall, 128, 128, 256, 8, 1);
    glEndList();
    // The lists hold the geometry; the quadrics are not needed any more.
    gluDeleteQuadric(disks);
    gluDeleteQuadric(wall);
    return 1;
}

int init_scene_props() {
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &tower);
    glBindTexture(GL_TEXTURE_2D, tower);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, raw_image(11));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The picture is drawn one texel a pixel but tilted: sampled linearly, its outline
    // stays smooth at every angle instead of stepping and crawling as it turns. Its clear
    // texels carry the colour of the outline next to them, so no dark or light fringe bleeds in.
    set_texture_sampling(GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);

    // The eye: white with a grey ring row and a black pupil row at the +z pole.
    uint8_t eye_pixels[8 * 8];
    for (int i = 0; i < 64; ++i) eye_pixels[i] = i < 48 ? 255 : i < 56 ? 128 : 0;
    glGenTextures(1, &eye);
    glBindTexture(GL_TEXTURE_2D, eye);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 1, 8, 8, GL_LUMINANCE, GL_UNSIGNED_BYTE, eye_pixels);  // 8-byte rows
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    set_texture_sampling(GL_CLAMP, GL_NEAREST, GL_NEAREST);
    glDisable(GL_TEXTURE_2D);

    eyeball = glGenLists(1);
    glNewList(eyeball, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, eye);
    glColor4f(1, 1, 1, 1);
    // 24 slices and 16 stacks: a round outline and smooth light; every second stack
    // boundary falls on a texel row's edge, so the grey ring and the pupil stay circles.
    if (GLUquadric* q = textured_quadric(GLU_OUTSIDE)) {
        gluSphere(q, 1, eyeball_slices, eyeball_stacks);
        gluDeleteQuadric(q);
    }
    glEndList();

    slab = glGenLists(1);
    build_beveled_box_list(1, 8, 8, -3, slab);
    cube = glGenLists(1);
    build_beveled_box_list(6, 6, 6, 0, cube);
    bolt = build_chrome_cylinder_list(1, 12, 16, GLU_OUTSIDE);
    shaft = build_chrome_cylinder_list(4, 80, 16, GLU_OUTSIDE);

    // The snow layers tile across the screen, so their single textures repeat.
    glEnable(GL_TEXTURE_2D);
    for (int row = 2; row <= 4; ++row) {
        const GLuint* tiles = screen_image_tiles(row);
        if (!tiles) continue;
        glBindTexture(GL_TEXTURE_2D, tiles[0]);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        set_texture_sampling(GL_REPEAT, GL_NEAREST, GL_NEAREST);
    }
    glDisable(GL_TEXTURE_2D);
    return 1;
}

void build_beveled_box_list(float x, float y, float z, float centre_y, GLuint list) {
    const float half[3] = {x, y, z};
    const float inner = 0.75f;  // where the cuts start, as a fraction of each extent
    // Point with the given sign on each axis, at the full extent on axes in `full`
    // and at three quarters of it on the others.
    auto point = [&](const int sign[3], const bool full[3]) {
        Vec3 p{};
        for (int a = 0; a < 3; ++a) component(p, a) = float(sign[a]) * half[a] * (full[a] ? 1.0f : inner);
        p.y += centre_y;
        return p;
    };

    begin_chrome_list(list);

    glBegin(GL_QUADS);
    // The six faces: axis a at its full extent, the other two within +-3/4.
    for (int a = 0; a < 3; ++a)
        for (int s = 1; s >= -1; s -= 2) {
            const int b = (a + 1) % 3, c = (a + 2) % 3;
            Vec3 corners[4];
            const int around[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
            for (int k = 0; k < 4; ++k) {
                int sign[3];
                bool full[3] = {};
                sign[a] = s, sign[b] = around[k][0], sign[c] = around[k][1];
                full[a] = true;
                corners[k] = point(sign, full);
            }
            Vec3 normal{};
            component(normal, a) = float(s);
            emit_facet(corners, 4, normal);
        }
    // The twelve edge bevels between faces a and b, running along the third axis c.
    for (int c = 0; c < 3; ++c) {
        const int a = (c + 1) % 3, b = (c + 2) % 3;
        for (int sa = 1; sa >= -1; sa -= 2)
            for (int sb = 1; sb >= -1; sb -= 2) {
                Vec3 corners[4];
                const int ends[4] = {1, -1, -1, 1};
                for (int k = 0; k < 4; ++k) {
                    int sign[3];
                    bool full[3] = {};
                    sign[a] = sa, sign[b] = sb, sign[c] = ends[k];
                    full[k < 2 ? a : b] = true;  // first two corners on face a, last two on face b
                    corners[k] = point(sign, full);
                }
                Vec3 normal{};
                component(normal, a) = float(sa) * 0.70710677f;
                component(normal, b) = float(sb) * 0.70710677f;
                emit_facet(corners, 4, normal);
            }
    }
    glEnd();

    // The eight corners, each joining the ends of its three bevels.
    glBegin(GL_TRIANGLES);
    for (int sx = 1; sx >= -1; sx -= 2)
        for (int sy = 1; sy >= -1; sy -= 2)
            for (int sz = 1; sz >= -1; sz -= 2) {
                const int sign[3] = {sx, sy, sz};
                Vec3 corners[3];
                for (int a = 0; a < 3; ++a) {
                    bool full[3] = {};
                    full[a] = true;
                    corners[a] = point(sign, full);
                }
                const Vec3 normal{float(sx) * 0.33333334f, float(sy) * 0.33333334f, float(sz) * 0.33333334f};
                emit_facet(corners, 3, normal);
            }
    glEnd();

    end_chrome_list();
}

GLuint chrome_texture() { return chrome; }
GLuint glow_texture() { return glow; }
GLuint glow_texture_small() { return glow_small; }
GLuint ring_disks_list() { return ring_disks; }
GLuint silo_wall_list() { return silo_wall; }
GLuint tower_texture() { return tower; }
GLuint eye_texture() { return eye; }
GLuint eyeball_list() { return eyeball; }
GLuint slab_list() { return slab; }
GLuint cube_list() { return cube; }
GLuint bolt_list() { return bolt; }
GLuint shaft_list() { return shaft; }
