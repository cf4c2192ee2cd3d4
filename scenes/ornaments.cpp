// The ornament scene: eight dog-picture ornaments on stalks under the sky; the rocket crosses
// behind them and, once it has passed the middle, the pictures turn fluffier, whirl
// and sway four times faster. The loader step also renders the mirror-ball sky
// that the rocket's hull reflects in every later scene.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "assets/assets.h"
#include "core/gentle.h"
#include "core/random.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

constexpr float pi_f = 3.1415927f;
constexpr double degrees_per_radian = 57.29577791868204;  // 180 / 3.1415927f
constexpr double calm_sway = 2.092300765514374;           // radians a second
constexpr double struck_sway = 8.369203062057496;         // four times as fast
constexpr double rocket_speed = 1250.0 / 9.0;             // units a second along the flight
constexpr double rocket_offset = -500.0;                  // starts 500 units to the right
constexpr double base_x[ornament_count] = {0.5, -0.5, 0.52, 0.1, -0.25, 0.0, -0.3, 0.2};

struct OrnamentPicture {
    GLuint texture;
    float spin_step;  // radians a frame
};
OrnamentPicture pictures[2];   // 0 calm (4 fur passes), 1 struck (9 passes in all)
GLuint reflection_map = 0;     // 256 x 256 RGBA mirror-ball sky
Ornament ornaments[ornament_count];
int stored_scene_start = -1;   // scene_start of the last frame drawn

const MeshChunk* mesh() { return static_cast<const MeshChunk*>(ornament_mesh()); }

}  // namespace

const Ornament& ornament(int i) { return ornaments[i]; }
GLuint ornament_picture_texture(int state) { return pictures[state].texture; }
float ornament_spin_step(int state) { return pictures[state].spin_step; }

void fill_ornaments() {
    for (int i = 0; i < ornament_count; ++i) {
        Ornament& o = ornaments[i];
        o = Ornament{};
        o.x = base_x[i];
        o.y = 0.0;
        o.z = i * (1.0 / 7.0) * 1.5 - 2.0;
        o.sway_frequency = calm_sway;
        o.sway_phase = (random_next() * 2.0 / 32767.0 - 1.0) * pi_f;
        o.spin_phase = (random_next() * 2.0 / 32767.0 - 1.0) * pi_f;
    }
}

void update_ornaments(int time_ms) {
    const double depth = rocket_depth(time_ms, rocket_speed, rocket_offset);
    for (Ornament& o : ornaments) {
        o.spin += pictures[o.state].spin_step;
        if (depth < o.y) {
            o.state = 1;
            o.sway_frequency = struck_sway;
        }
    }
}

void render_reflection_map(GLuint texture) {
    begin_sphere_capture(256, 256);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);

    // Sky: a blue gradient, light above.
    glPushMatrix();
    glTranslatef(0.0f, 1.5f, 0.0f);
    glScalef(1.0f, 5.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glEnable(GL_BLEND);
    glColor4f(103.0f / 255.0f, 133.0f / 255.0f, 179.0f / 255.0f, 0.0f);
    draw_ramp_sphere(173.0f / 255.0f, 207.0f / 255.0f, 229.0f / 255.0f, 1.0f);
    glPopMatrix();

    // A dark green glow from below.
    glPushMatrix();
    glTranslatef(0.0f, -0.5f, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glColor4f(0.0f, 0.3f, 0.1f, 0.5f);
    draw_ramp_sphere(0.05f, 0.2f, 0.1f, 0.0f);
    glPopMatrix();

    // The sun.
    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(sun_sprite_texture()));
    glTranslatef(1.0f, 0.5f, 0.0f);
    glColor4f(0.95f, 1.0f, 0.8f, 1.0f);
    draw_reflection_sphere();

    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    end_sphere_capture(texture);
}

int init_ornament_scene() {
    glGetError();
    GLuint ids[3] = {};
    glGenTextures(3, ids);
    if (glGetError() != GL_NO_ERROR) return 0;

    // The picture is fluffed in place: the second texture continues from the first.
    float angle = pi_f / 2048.0f;
    const int passes[2] = {4, 5};
    for (int k = 0; k < 2; ++k) {
        angle = fluff_image(*fur_image(), passes[k], angle);
        if (std::isnan(angle)) return 0;  // no scratch memory
        pictures[k] = {ids[k], angle};
        if (!upload_filtered_mipmaps(ids[k], *fur_image())) return 0;
    }

    render_reflection_map(ids[2]);
    reflection_map = ids[2];
    set_reflection_map(int(ids[2]));

    fill_ornaments();
    return 1;
}

void set_ornament_camera() {
    load_perspective(52.5, 0.1, 50.0);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, 0.0f);
    glRotatef(-26.25f, 1.0f, 0.0f, 0.0f);
}

void set_ornament_lights() {
    const float diffuse[4] = {1.6f, 1.3f, 1.1f, 1.0f};
    const float ambient[4] = {0.75f, 0.8f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (int i = 1; i < lights; ++i) glDisable(GLenum(GL_LIGHT0 + i));
}

void place_ornament(double seconds, int i) {
    const Ornament& o = ornaments[i];
    const double w = std::cos(seconds * o.sway_frequency + o.sway_phase);
    glTranslated(o.x - 0.003 * w, o.y, o.z);
    glRotated(2.0 * w, 0.0, 0.0, 1.0);
}

void draw_ornament_stalk() {
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    // Under the scene's strong warm light (1.6, 1.3, 1.1) a brighter colour saturates to
    // pale yellow on the lit side; this one stays yellow-green, about (170, 235, 95) there.
    glColor4f(0.3f, 0.55f, 0.12f, 1.0f);
    mesh_bind_vertices(mesh());
    mesh_draw_part(mesh(), 1);
}

void place_ornament_head(int i) {
    const Ornament& o = ornaments[i];
    glTranslatef(0.0f, 0.29f, 0.01f);
    glRotated((o.spin_phase + o.spin) * degrees_per_radian, 0.0, 0.0, 1.0);
    glScalef(1.6f, 1.6f, 1.6f);
}

void draw_ornament_head(int i) {
    glBindTexture(GL_TEXTURE_2D, pictures[ornaments[i].state].texture);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    mesh_bind_vertices(mesh());
    mesh_draw_part(mesh(), 0);
}

int draw_ornament_scene(int, int, int scene_start, int time_ms, int frame_ms) {
    if (scene_start != stored_scene_start) {
        stored_scene_start = scene_start;
        set_scene_clock(time_ms);
        set_rocket_reflection(int(reflection_map));
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDepthMask(GL_TRUE);  // a clear honours the write mask an earlier layer may have left off
    clear_picture(GL_DEPTH_BUFFER_BIT);

    set_ornament_camera();
    set_ornament_lights();
    glTranslatef(0.0f, 15.0f, -30.0f);
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    draw_rocket(time_ms, rocket_speed, rocket_offset);

    const double seconds = time_ms * 0.001;  // playback seconds, not the scene's
    for (int i = 0; i < ornament_count; ++i) {
        set_ornament_camera();
        place_ornament(seconds, i);
        draw_ornament_stalk();
    }
    for (int i = 0; i < ornament_count; ++i) {
        set_ornament_camera();
        place_ornament(seconds, i);
        place_ornament_head(i);
        draw_ornament_head(i);
    }
    if (gentle_mode()) blend_with_last_frame(time_ms, frame_ms, gentle_ornament_afterimage_ms);
    update_ornaments(time_ms);
    glPopClientAttrib();
    glPopAttrib();
    return 0;
}
