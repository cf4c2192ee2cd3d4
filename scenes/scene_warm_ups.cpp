// Warm-ups of the scenes whose first frames would otherwise compile GL state during
// playback: each draws what its layers draw, through the same functions, with fixed
// values (time 0, the curves' rest positions), no random draw and no layer state
// touched. They run through warm_in_corner, so every state is put back.
#include <GL/gl.h>
#include <GL/glu.h>

#include <initializer_list>

#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/earth_frame.h"
#include "scenes/scenes.h"

void warm_earth_states() {
    warm_lookat_states();
    // The orbit's planet: the day and cloud passes under the sun and its four fills.
    begin_earth_frame();
    camera_rise(0.0);
    glPushMatrix();
    orient_sunlight(0.0, year_phase, 0.5);
    set_planet_lights();
    glPopMatrix();
    draw_planet(0.0);
    draw_burning_debris();   // the explosion's rocks and sparks
    glPopAttrib();
}

void warm_picture_states() {
    layer_backdrop_sky(0, 0, 0, 0, 0);   // a gradient: the layer keeps no state
    begin_screen_2d();
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    draw_screen_image(1);                // the snowfall's opaque hills
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    skip_clear_texels();
    draw_screen_image(11);               // the button, its clear texels skipped
    // The snowfall's three sheets of flakes (screen images 2, 3 and 4), each one tile
    // repeated: a quad over two tiles each way, as the sheets are drawn.
    for (int image : {2, 3, 4}) {
        glBindTexture(GL_TEXTURE_2D, screen_image_tiles(image)[0]);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(2.0f, 0.0f);
        glVertex2f(8.0f, 0.0f);
        glTexCoord2f(2.0f, 2.0f);
        glVertex2f(8.0f, 8.0f);
        glTexCoord2f(0.0f, 2.0f);
        glVertex2f(0.0f, 8.0f);
        glEnd();
    }
    glPopAttrib();
}

void warm_frog_states() {
    // The eyeballs, textured and lit from the viewer, as the frog's layer draws them.
    begin_screen_2d();
    begin_frog_eyes_view();
    glCallList(eyeball_list());
    glPopAttrib();
}

void warm_ornament_states() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    set_ornament_camera();
    set_ornament_lights();
    place_ornament(0.0, 0);
    draw_ornament_stalk();
    place_ornament_head(0);
    draw_ornament_head(0);
    glPopAttrib();
}

void warm_map_route_states() {
    // The map's rocket: untextured and smooth, lit by lights 0 and 1 alone, colour
    // material, normals renormalised. One small triangle builds the same code.
    begin_screen_2d();
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    GLint lights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (int i = 0; i < lights; ++i) glDisable(GLenum(GL_LIGHT0 + i));
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glBegin(GL_TRIANGLES);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(8.0f, 0.0f);
    glVertex2f(0.0f, 8.0f);
    glEnd();
    glPopAttrib();
}
