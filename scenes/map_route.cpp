// The world map seen from above: the rocket flies over it on curve 6 and leaves a
// dashed red route that persists from one map scene to the next.
#include <GL/gl.h>

#include <cmath>

#include "assets/assets.h"
#include "core/curves.h"
#include "gfx/gfx.h"
#include "scenes/scenes.h"

namespace {

RouteRecorder route;  // the whole journey, over every frame of every map scene

// The rocket's place on the 1024 x 512 map for the curve value c6.
CurvePoint rocket_on_map(CurvePoint c6) { return {c6.x + 192, c6.y}; }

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

void update_route_heading(RouteRecorder& r, CurvePoint rocket) {
    const CurvePoint from = r.point_count > 0 ? r.points[r.point_count - 1] : r.dash_start;
    const float dx = rocket.x - from.x, dy = rocket.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length != 0) r.heading = {dx / length, dy / length};
}

int layer_map_route(int, int, int, int, int frame_ms) {
    const CurvePoint c6 = *motion_curve_value(6);
    const CurvePoint rocket = rocket_on_map(c6);
    record_route(route, frame_ms, rocket);

    begin_screen_2d(640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -50, 50);  // deep enough for the rocket, 5 x 10 units long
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
    glLineWidth(4);
    glColor4ub(255, 0, 0, 255);
    glBegin(GL_LINES);
    for (int k = 0; k < route.point_count; ++k) glVertex2f(route.points[k].x, route.points[k].y);
    glEnd();

    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glShadeModel(GL_SMOOTH);
    glTranslatef(320, c6.y, -1);
    update_route_heading(route, rocket);
    // Columns: the nose (-z) along the heading on the map, +y toward the viewer.
    const float hx = route.heading.x, hy = route.heading.y;
    const GLfloat turn[16] = {hy, -hx, 0, 0, 0, 0, 1, 0, -hx, -hy, 0, 0, 0, 0, 0, 1};
    glMultMatrixf(turn);
    glScalef(5, 5, 5);
    // The hull as every scene shows it, lit by its own rig: blue-grey with its chrome,
    // its nose darker than the paper rather than fading white into it.
    set_rocket_reflection(reflection_texture());
    glColor4f(0.2f, 0.2f, 0.4f, 0.75f);
    draw_rocket_hull();
    glPopAttrib();
    return 0;
}
