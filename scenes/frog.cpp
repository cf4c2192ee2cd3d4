// The frog under the stormy sky: two eyebrow strokes on curves 4 and 5, two lit
// eyeballs that follow curve 3, and the rocket flying past.
#include <GL/gl.h>
#include <GL/glu.h>

#include "core/curves.h"
#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

int frog_first_ms = -1;  // time_ms of the scene's first frame

// Corners of each bent stroke relative to its curve value, before the move to the frog.
constexpr CurvePoint right_brow[3] = {{-333, -276}, {-327, -284}, {-321, -280}};
constexpr CurvePoint left_brow[3] = {{-303, -276}, {-309, -284}, {-315, -280}};
constexpr float brow_origin_x = 162, brow_origin_y = 352;  // the frog's head on the picture

}  // namespace

void frog_eyebrow_segments(CurvePoint c4, CurvePoint c5, CurvePoint out[8]) {
    const CurvePoint* brows[2] = {right_brow, left_brow};
    const CurvePoint at[2] = {c4, c5};
    for (int b = 0; b < 2; ++b)
        for (int s = 0; s < 2; ++s)
            for (int e = 0; e < 2; ++e) {
                const CurvePoint corner = brows[b][s + e];
                out[b * 4 + s * 2 + e] = {brow_origin_x + at[b].x + corner.x, brow_origin_y + at[b].y + corner.y};
            }
}

void begin_frog_eyes_view() {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_CULL_FACE);
    load_perspective(60, 1, 200);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.7f, 0.7f, 0.7f, 1}, from_viewer[4] = {0, 0, 1, 0};
    enable_light(GL_LIGHT1, from_viewer, diffuse, ambient);
    glTranslatef(-15, -8.5f, -40);
    glEnable(GL_TEXTURE_2D);
}

int layer_frog_eyes(int, int, int, int time_ms, int) {
    if (frog_first_ms < 0) {
        frog_first_ms = time_ms;
        set_scene_clock(time_ms);
        set_rocket_reflection(reflection_texture());
    }
    const CurvePoint gaze = *motion_curve_value(3);
    begin_screen_2d();
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    draw_screen_image(12);

    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 1);
    set_line_width(2.0f);
    CurvePoint brows[8];
    frog_eyebrow_segments(*motion_curve_value(4), *motion_curve_value(5), brows);
    glBegin(GL_LINES);
    for (const CurvePoint& p : brows) glVertex2f(p.x, p.y);
    glEnd();

    begin_frog_eyes_view();
    for (const float offset : {1.0f, -1.0f}) {
        glPushMatrix();
        glTranslatef(offset, 0, 0);
        glRotatef(gaze.y - 240, 1, 0, 0);
        glRotatef(gaze.x - 320, 0, 1, 0);
        glCallList(eyeball_list());
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);

    draw_rocket_crossing(time_ms);
    glPopAttrib();
    return 0;
}
