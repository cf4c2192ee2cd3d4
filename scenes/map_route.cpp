// The world map seen from above: the rocket flies over it on curve 6 and leaves a
// dashed red route that persists from one map scene to the next.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "assets/assets.h"
#include "core/curves.h"
#include "gfx/gfx.h"
#include "scenes/scenes.h"

namespace {

RouteRecorder route;  // the whole journey, over every frame of every map scene
int curve_origin_ms = -1;  // time_ms when curve 6's clock started (the first map frame)
int shown_scene = -1;      // scene_start of the map scene last drawn

constexpr int heading_ahead_ms = 200;   // the stretch of route the rocket points along

// The rocket's place on the 1024 x 512 map for the curve value c6.
CurvePoint rocket_on_map(CurvePoint c6) { return {c6.x + 192, c6.y}; }

// Curve id at ms of its own clock, sampled as the timeline samples it (the same cubic
// over the same points, held at the last window's end past the table).
CurvePoint curve_point_at(int id, int ms) {
    const int16_t* points = embedded_curves().curves[id];
    const float t = float(ms) * 0.01f;
    int i = int(std::floor(t));
    float f = t - float(i);
    if (i > motion_curve_points - 4) {
        i = motion_curve_points - 4;
        f = 1.0f;
    }
    const int16_t* p = points + 2 * i;
    return {cubic_segment(p[0], p[2], p[4], p[6], f), cubic_segment(p[1], p[3], p[5], p[7], f)};
}

// The last time (ms of its clock) at which curve id is sampled from recorded points
// alone: its table ends in (0, 0) points, which no window may reach.
int recorded_end_ms(int id) {
    const int16_t* points = embedded_curves().curves[id];
    int last = motion_curve_points - 1;
    while (last > 3 && points[2 * last] == 0 && points[2 * last + 1] == 0) --last;
    return (last - 2) * 100;
}

// Where curve 6 is heading_ahead_ms after curve_ms; while it stands (easing out of a
// stop) up to 1.6 s further, so a first frame knows the way. Never past the recorded route.
CurvePoint route_ahead(CurvePoint now, int curve_ms) {
    static const int end_ms = recorded_end_ms(6);
    CurvePoint ahead = now;
    for (int ms = heading_ahead_ms; ms <= 8 * heading_ahead_ms; ms *= 2) {
        ahead = curve_point_at(6, std::min(curve_ms + ms, end_ms));
        if (std::hypot(ahead.x - now.x, ahead.y - now.y) >= route_heading_min_px) break;
    }
    return ahead;
}

// The map rocket's own light rig, in eye coordinates of the map's y-down screen (x
// right, y down, z toward the viewer): a warm key light from the upper left with a
// highlight along the hull, a cool fill from the lower right and a low ambient, so that
// the round body and its fins read from above.
void light_map_rocket() {
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (int i = 0; i < lights; ++i) glDisable(GLenum(GL_LIGHT0 + i));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float key_position[4] = {-0.45f, -0.55f, 0.70f, 0.0f};
    const float key_diffuse[4] = {0.95f, 0.92f, 0.85f, 1.0f};
    const float key_specular[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float fill_position[4] = {0.6f, 0.5f, 0.35f, 0.0f};
    const float fill_diffuse[4] = {0.25f, 0.3f, 0.4f, 1.0f};
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float ambient[4] = {0.22f, 0.22f, 0.25f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, key_position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, key_diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, key_specular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glLightfv(GL_LIGHT1, GL_POSITION, fill_position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, fill_diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, none);
    glLightfv(GL_LIGHT1, GL_AMBIENT, none);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 180.0f);
    glPopMatrix();
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const float specular[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 24.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
}

// Sub-pixel offsets of the rocket's samples, in sixteenths of a pixel: a rotated grid of
// four, one in each column and row of a 4 x 4 grid.
constexpr int sample_count = 4;
constexpr int sample_offsets[sample_count][2] = {{-6, -2}, {2, -6}, {6, 2}, {-2, 6}};
constexpr float rocket_reach = 40.0f;   // screen units from its centre to beyond nose and fins

// The rocket at (320, y) pointing along the heading (hx, hy), seen from above: drawn
// once per sample offset, each sample blended in as a running mean (the i-th with weight
// 1 / (i + 1)), so its outline takes the share of the pixel the hull covers. Each sample
// has its own depth; culling leaves only the outer faces, which overlap one another
// only where a fin stands on the hull, in colours close enough that the blend of both
// does not show.
void draw_map_rocket(float y, float hx, float hy) {
    const MeshChunk* mesh = static_cast<const MeshChunk*>(rocket_mesh());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float px_x = float(screen_width) / float(viewport[2]), px_y = float(screen_height) / float(viewport[3]);
    // The depth the samples use, cleared only around the rocket (in window pixels).
    const int x0 = int((320 - rocket_reach) / px_x), x1 = int((320 + rocket_reach) / px_x) + 1;
    const int top = int((y - rocket_reach) / px_y), bottom = int((y + rocket_reach) / px_y) + 1;
    glScissor(viewport[0] + x0, viewport[1] + viewport[3] - bottom, x1 - x0, bottom - top);
    glEnable(GL_SCISSOR_TEST);

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);   // the y-down screen mirrors the mesh: its outer faces wind clockwise
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    light_map_rocket();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    mesh_bind_vertices(mesh);
    const GLfloat turn[16] = {hy, -hx, 0, 0, 0, 0, 1, 0, -hx, -hy, 0, 0, 0, 0, 0, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    for (int i = 0; i < sample_count; ++i) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glTranslatef(float(sample_offsets[i][0]) / 16.0f * 2.0f / float(viewport[2]),
                     float(sample_offsets[i][1]) / 16.0f * 2.0f / float(viewport[3]), 0);
        glOrtho(0, screen_width, screen_height, 0, -50, 50);  // deep enough for the rocket, 5 x 10 units long
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(320, y, -1);
        // Columns: the nose (-z) along the heading on the map, +y toward the viewer.
        glMultMatrixf(turn);
        glScalef(5, 5, 5);
        glClear(GL_DEPTH_BUFFER_BIT);
        glColor4f(0.42f, 0.47f, 0.6f, 1.0f / float(i + 1));
        mesh_draw_part(mesh, 0);
    }
    glPopClientAttrib();
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

void record_route(RouteRecorder& r, int frame_ms, CurvePoint rocket) {
    r.elapsed_ms += frame_ms;
    if (r.elapsed_ms <= 100) r.dash_start = rocket;
    while (r.elapsed_ms > 200) {
        // A full route stops growing; the time still drains so the loop always ends.
        if (r.point_count + 2 <= route_max_points) {
            r.points[r.point_count++] = r.dash_start;
            r.points[r.point_count++] = rocket;
        }
        r.elapsed_ms -= 200;
    }
}

void steer_route_heading(RouteRecorder& r, CurvePoint now, CurvePoint ahead, int frame_ms, bool first_frame) {
    const float dx = ahead.x - now.x, dy = ahead.y - now.y;
    const float length = std::hypot(dx, dy);
    if (length < route_heading_min_px) return;
    const float tx = dx / length, ty = dy / length;
    if (first_frame) {
        r.heading = {tx, ty};
        return;
    }
    // The signed angle from the heading to the target, in (-pi, pi]: the short way round.
    const float hx = r.heading.x, hy = r.heading.y;
    const float between = std::atan2(hx * ty - hy * tx, hx * tx + hy * ty);
    const float turn = between * (1.0f - std::exp(-float(frame_ms) / route_turn_ms));
    const float c = std::cos(turn), s = std::sin(turn);
    const float nx = hx * c - hy * s, ny = hx * s + hy * c;
    const float n = std::hypot(nx, ny);
    r.heading = {nx / n, ny / n};
}

CurvePoint map_rocket_heading() { return route.heading; }

int layer_map_route(int, int, int scene_start, int time_ms, int frame_ms) {
    const CurvePoint c6 = *motion_curve_value(6);
    const CurvePoint rocket = rocket_on_map(c6);
    record_route(route, frame_ms, rocket);

    // The first map scene is the first to list curve 6, whose clock starts on that frame.
    if (curve_origin_ms < 0) curve_origin_ms = time_ms;
    const bool first_frame = scene_start != shown_scene;
    shown_scene = scene_start;
    steer_route_heading(route, c6, route_ahead(c6, time_ms - curve_origin_ms), frame_ms, first_frame);

    begin_screen_2d();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, screen_width, screen_height, 0, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    // The map scrolls so that the rocket sits at screen x = 320; its lower 32 rows are off screen.
    // Its texels are sampled nearest, so it shows at the whole pixel nearest the scroll
    // anyway; it is drawn there, which leaves the picture to no rasteriser's sub-pixel
    // precision (4 bits, as some have, would move it a pixel early or late). Its edges
    // lie off screen. The route is drawn at the exact scroll: 'scroll - whole' and
    // 'whole + (scroll - whole)' are exact in floats of this size.
    const float scroll = 128 - c6.x, whole = std::ceil(scroll - 0.5f);
    glTranslatef(whole, 0, 0);
    draw_screen_image(13);
    glTranslatef(scroll - whole, 0, 0);
    glDisable(GL_TEXTURE_2D);
    set_line_width(4.0f);
    glColor4ub(255, 0, 0, 255);
    glBegin(GL_LINES);
    for (int k = 0; k < route.point_count; ++k) glVertex2f(route.points[k].x, route.points[k].y);
    glEnd();

    // Later rocket scenes that set no reflection of their own see the one they always saw.
    set_rocket_reflection(reflection_texture());
    draw_map_rocket(c6.y, route.heading.x, route.heading.y);
    glPopAttrib();
    return 0;
}
