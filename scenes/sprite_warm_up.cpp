// The loading phase's warm-up of the soft-sprite states: software rasterisers compile
// code the first time a combination of GL state is drawn, which would stall the first
// frame of a scene. Each combination the exhaust, the wall of fire, the halo and the
// sprite buffer use is drawn once here with fixed values: a
// sprite a few pixels across, no random draw, no layer state touched, every GL state put
// back as found. The loading phase clears the frame after its step, so nothing drawn
// here is seen.
#include <GL/gl.h>

#include <initializer_list>

#include "gfx/gfx.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"

namespace {

// One small octagon in the middle of the view, 30 units away, in each glow texture.
void draw_both_glows(const float* m) {
    for (GLuint texture : {glow_texture(), glow_texture_small()}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        draw_glow_sprite(m, 0.0f, 0.0f, -30.0f, 0.5f, 1.0f, 0.8f, 0.5f, 0.5f);
    }
}

// Every attribute, client attribute and matrix a warm-up may change, saved and put back;
// the modelview is current after either.
void save_gl_state() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

// Puts back what save_gl_state saved, once the driver has drawn everything.
void restore_gl_state() {
    glFinish();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace

void warm_sprite_states() {
    save_gl_state();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    use_rocket_perspective(256.0f);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);

    // Directly, as the exhaust and the sparks draw: depth-tested, unwritten, with and
    // without the layers' linear fog, blended over and added.
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    for (bool fog : {false, true}) {
        if (fog) glEnable(GL_FOG); else glDisable(GL_FOG);
        for (bool additive : {false, true}) {
            sprite_blend(additive);
            draw_both_glows(m);
        }
    }
    glDisable(GL_FOG);
    // ... and flat-shaded, as in the silo.
    glShadeModel(GL_FLAT);
    for (bool additive : {false, true}) {
        sprite_blend(additive);
        draw_both_glows(m);
    }
    glShadeModel(GL_SMOOTH);

    // Through the sprite buffer at the size the halo uses: depth drawn with colour masked,
    // sprites blended over and added with and without the depth test, the composite.
    for (float scale : {halo_sprite_scale}) {
        if (!begin_sprite_buffer(scale)) break;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_TRUE);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_CULL_FACE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        glVertex3f(-0.1f, -0.1f, -40.0f);
        glVertex3f(0.1f, -0.1f, -40.0f);
        glVertex3f(0.1f, 0.1f, -40.0f);
        glVertex3f(-0.1f, 0.1f, -40.0f);
        glEnd();
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glDepthMask(GL_FALSE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (bool depth : {true, false}) {
            if (depth) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
            for (bool additive : {false, true}) {
                sprite_blend(additive);
                draw_both_glows(m);
            }
        }
        glEnable(GL_DEPTH_TEST);
        end_sprite_buffer();
    }

    // The wall of fire: drawn directly where the buffer is not wanted; through the buffer
    // at its size, a row class kept to a box and composited over the frame's copy there,
    // then the whole wall, composited in one small rectangle and over the copy in the box.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 64, 64);
    sprite_blend(false);
    draw_both_glows(m);
    glDisable(GL_SCISSOR_TEST);
    const PixelRect corner{0, 0, 8, 8}, box{8, 0, 8, 8};
    copy_frame_under(box);
    if (begin_sprite_buffer_under(fire_sprite_scale, box)) {
        glDisable(GL_DEPTH_TEST);
        sprite_blend(false);
        draw_both_glows(m);
        glEnable(GL_DEPTH_TEST);
        end_sprite_buffer_over_copy(nullptr, 0, &box, 1, 0.5f);
    }
    if (begin_sprite_buffer(fire_sprite_scale)) {
        glDisable(GL_DEPTH_TEST);
        sprite_blend(false);
        draw_both_glows(m);
        glEnable(GL_DEPTH_TEST);
        end_sprite_buffer_over_copy(&corner, 1, &box, 1, 0.5f);
    }

    restore_gl_state();
}

void warm_in_corner(WarmUp draw) {
    // The attribute pop does not bring the current colour back after a lit drawing that
    // tracks it (colour material): it is put back by hand.
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    save_gl_state();
    glClear(GL_DEPTH_BUFFER_BIT);
    // The viewport stays, so the sprites pick the same glow textures as in the show.
    glScissor(0, 0, 64, 48);
    glEnable(GL_SCISSOR_TEST);
    draw();
    restore_gl_state();
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
}
