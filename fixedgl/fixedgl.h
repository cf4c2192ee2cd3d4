// fixedgl: the OpenGL 1.x subset the demo calls, drawn through OpenGL ES 3.0
// (WebGL 2 in the browser). The layer keeps all fixed-function state in its own
// record, streams immediate mode into one vertex buffer and draws with shaders it
// generates for the state in force. It covers what the demo calls and no more;
// fixedgl/ENTRY_POINTS.md lists those calls and which ones are done.
//
// Demo code does not call fgl_* by name: compiled with fixedgl/include on the
// include path, its <GL/gl.h>, <GL/glu.h> and <GL/glext.h> are the layer's own,
// which map every gl*/glu* name it uses onto these functions (glBegin is
// fgl_begin). The functions have C linkage and GL's parameter types, so a
// declaration of the GL name elsewhere (glext/glext.h) declares the same function.
//
// Thread and context: one thread, with an OpenGL ES 3.0 context current for every
// call that draws, clears or touches a texture. The layer creates its buffers and
// shaders on the first such call and owns them until fgl_release_gl_objects.
//
//   fgl_matrix_mode(GL_PROJECTION); fgl_load_identity(); fglu_perspective(60, 4.0 / 3.0, 1, 100);
//   fgl_begin(GL_QUADS); fgl_color4f(1, 0, 0, 1); fgl_vertex3f(...); ...; fgl_end();
#pragma once

// GL's scalar types, as the OpenGL 1.x reference names them (the same as
// Khronos' headers declare on every platform the demo builds for).
typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLboolean;
typedef signed char GLbyte;
typedef short GLshort;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;
typedef void GLvoid;

extern "C" {
// ---- State: enables, colour and depth buffers, fog, lights, texture environment ----
void fgl_enable(GLenum cap);                       // turns a capability on (GL_FOG, GL_TEXTURE_2D, GL_LIGHTn, ...)
void fgl_disable(GLenum cap);                      // turns it off
GLboolean fgl_is_enabled(GLenum cap);              // GL_TRUE when on
void fgl_alpha_func(GLenum func, GLclampf ref);    // alpha test; ref 0..1
void fgl_blend_func(GLenum src, GLenum dst);       // the same factors for colour and alpha
void fgl_blend_func_separate_ext(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha);
void fgl_depth_func(GLenum func);                  // depth comparison
void fgl_depth_mask(GLboolean flag);               // depth writes on or off
void fgl_color_mask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
void fgl_cull_face(GLenum mode);                   // GL_FRONT, GL_BACK or GL_FRONT_AND_BACK
void fgl_shade_model(GLenum mode);                 // GL_SMOOTH or GL_FLAT
void fgl_line_width(GLfloat width);                // pixels
void fgl_viewport(GLint x, GLint y, GLsizei width, GLsizei height);  // pixels, origin bottom left
void fgl_scissor(GLint x, GLint y, GLsizei width, GLsizei height);   // pixels, origin bottom left
void fgl_depth_range(GLclampd near_value, GLclampd far_value);      // window depth of the near and far planes
void fgl_clear_color(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
void fgl_clear_depth(GLclampd depth);
void fgl_clear(GLbitfield mask);                   // clears colour and/or depth under the scissor and masks
void fgl_fogf(GLenum pname, GLfloat param);        // GL_FOG_START, GL_FOG_END, GL_FOG_DENSITY, GL_FOG_MODE
void fgl_fogi(GLenum pname, GLint param);
void fgl_fogfv(GLenum pname, const GLfloat* params);  // also GL_FOG_COLOR (4 floats)
void fgl_lightf(GLenum light, GLenum pname, GLfloat param);
void fgl_lightfv(GLenum light, GLenum pname, const GLfloat* params);  // positions go through the modelview now
void fgl_get_lightfv(GLenum light, GLenum pname, GLfloat* params);    // as stored (eye space)
void fgl_light_modeli(GLenum pname, GLint param);
void fgl_light_modelfv(GLenum pname, const GLfloat* params);
void fgl_materialf(GLenum face, GLenum pname, GLfloat param);
void fgl_materialfv(GLenum face, GLenum pname, const GLfloat* params);
void fgl_color_material(GLenum face, GLenum mode);
void fgl_tex_envi(GLenum target, GLenum pname, GLint param);         // GL_TEXTURE_ENV of the active unit
void fgl_tex_envfv(GLenum target, GLenum pname, const GLfloat* params);
void fgl_tex_geni(GLenum coord, GLenum pname, GLint param);         // GL_S or GL_T of the active unit
void fgl_active_texture_arb(GLenum unit);          // GL_TEXTURE0 + n, n < 2
void fgl_pixel_storei(GLenum pname, GLint param);  // pack/unpack alignment, unpack row length
void fgl_push_attrib(GLbitfield mask);             // saves the groups in mask (a copy of the state record)
void fgl_pop_attrib();                             // restores the groups the matching push saved
void fgl_push_client_attrib(GLbitfield mask);      // client arrays and pixel store
void fgl_pop_client_attrib();
GLenum fgl_get_error();                            // the first error since the last call, then GL_NO_ERROR
void fgl_get_integerv(GLenum pname, GLint* params);
void fgl_get_floatv(GLenum pname, GLfloat* params);
void fgl_get_doublev(GLenum pname, GLdouble* params);
void fgl_get_booleanv(GLenum pname, GLboolean* params);
void fgl_finish();                                 // waits for the ES context to finish drawing

// ---- Matrices (the stack glMatrixMode selects; column-major like GL) ----------------
void fgl_matrix_mode(GLenum mode);                 // GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE
void fgl_load_identity();
void fgl_load_matrixf(const GLfloat* m);
void fgl_mult_matrixf(const GLfloat* m);
void fgl_translatef(GLfloat x, GLfloat y, GLfloat z);
void fgl_translated(GLdouble x, GLdouble y, GLdouble z);
void fgl_rotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z);
void fgl_rotated(GLdouble degrees, GLdouble x, GLdouble y, GLdouble z);
void fgl_scalef(GLfloat x, GLfloat y, GLfloat z);
void fgl_scaled(GLdouble x, GLdouble y, GLdouble z);
void fgl_ortho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_value, GLdouble far_value);
void fgl_frustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_value, GLdouble far_value);
void fgl_push_matrix();                            // GL_STACK_OVERFLOW past the mode's depth
void fgl_pop_matrix();                             // GL_STACK_UNDERFLOW at the bottom
void fglu_perspective(GLdouble fovy_degrees, GLdouble aspect, GLdouble near_value, GLdouble far_value);
void fglu_look_at(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x, GLdouble centre_y,
                  GLdouble centre_z, GLdouble up_x, GLdouble up_y, GLdouble up_z);

// ---- Immediate mode and client arrays -------------------------------------------------
void fgl_begin(GLenum mode);                       // points, lines, triangles, quads, strips, fans, polygons
void fgl_end();                                    // draws what glBegin collected
void fgl_vertex2f(GLfloat x, GLfloat y);
void fgl_vertex2i(GLint x, GLint y);
void fgl_vertex3f(GLfloat x, GLfloat y, GLfloat z);
void fgl_color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);  // 0..1
void fgl_color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a); // 0..255
void fgl_color4ubv(const GLubyte* rgba);
void fgl_tex_coord2f(GLfloat s, GLfloat t);        // of texture unit 0
void fgl_tex_coord2i(GLint s, GLint t);
void fgl_normal3f(GLfloat x, GLfloat y, GLfloat z);
void fgl_enable_client_state(GLenum array);        // GL_VERTEX_ARRAY, GL_COLOR_ARRAY, ...
void fgl_disable_client_state(GLenum array);
void fgl_vertex_pointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);  // caller keeps the data
void fgl_color_pointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void fgl_tex_coord_pointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);  // client active unit
void fgl_normal_pointer(GLenum type, GLsizei stride, const GLvoid* pointer);
void fgl_draw_arrays(GLenum mode, GLint first, GLsizei count);
void fgl_draw_elements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);  // unsigned byte/short/int

// ---- Display lists (arrays of recorded calls) ------------------------------------------------
GLuint fgl_gen_lists(GLsizei range);               // first of range new contiguous names; 0 for none
void fgl_new_list(GLuint list, GLenum mode);       // GL_COMPILE or GL_COMPILE_AND_EXECUTE
void fgl_end_list();                               // the list replaces list's old one
void fgl_call_list(GLuint list);                   // replays it; unknown names do nothing; nesting stops at 64

// ---- Textures (names are the ES context's own) ---------------------------------------------
void fgl_gen_textures(GLsizei n, GLuint* textures);
void fgl_delete_textures(GLsizei n, const GLuint* textures);
void fgl_bind_texture(GLenum target, GLuint texture);  // GL_TEXTURE_2D on the active unit
void fgl_tex_image2d(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
                     GLint border, GLenum format, GLenum type, const GLvoid* pixels);  // RGBA, RGB, LUMINANCE(_ALPHA), ALPHA bytes
void fgl_tex_image1d(GLenum target, GLint level, GLint internal_format, GLsizei width, GLint border,
                     GLenum format, GLenum type, const GLvoid* pixels);  // as a width x 1 2-D image
void fgl_tex_parameteri(GLenum target, GLenum pname, GLint param);  // filters and wraps
void fgl_tex_parameterf(GLenum target, GLenum pname, GLfloat param);

// ---- GLU: quadrics (drawn with fgl_begin .. fgl_end, so lists record them) and mipmaps ----------
// Values from the GLU 1.3 reference.
#define GLU_SMOOTH 100000
#define GLU_FLAT 100001
#define GLU_NONE 100002
#define GLU_FILL 100012
#define GLU_OUTSIDE 100020
#define GLU_INSIDE 100021
struct GLUquadric;  // the drawing options of one quadric (normals, orientation, style, texture)
typedef struct GLUquadric GLUquadricObj;
GLUquadric* fglu_new_quadric();                    // GLU_SMOOTH, GLU_OUTSIDE, GLU_FILL, no texture; caller deletes
void fglu_delete_quadric(GLUquadric* quadric);
void fglu_quadric_orientation(GLUquadric* quadric, GLenum orientation);  // GLU_INSIDE turns normals and faces in
void fglu_quadric_draw_style(GLUquadric* quadric, GLenum style);  // kept; drawn filled (the demo asks for GLU_FILL only)
void fglu_quadric_normals(GLUquadric* quadric, GLenum normals);   // GLU_NONE, or one normal a vertex
void fglu_quadric_texture(GLUquadric* quadric, GLboolean texture);  // generate texture coordinates
void fglu_sphere(GLUquadric* quadric, GLdouble radius, GLint slices, GLint stacks);  // centred on 0, poles on z
void fglu_cylinder(GLUquadric* quadric, GLdouble base, GLdouble top, GLdouble height, GLint slices,
                   GLint stacks);  // along +z from z = 0
void fglu_disk(GLUquadric* quadric, GLdouble inner, GLdouble outer, GLint slices, GLint loops);  // in z = 0
// Converts the bytes to internal_format's base format, scales to powers of two when needed and
// uploads every level (box filtered) into the bound 2-D texture; 0 on success.
GLint fglu_build2d_mipmaps(GLenum target, GLint internal_format, GLsizei width, GLsizei height, GLenum format,
                           GLenum type, const void* pixels);

// ---- Client arrays packed in one buffer -------------------------------------------------------
void fgl_interleaved_arrays(GLenum format, GLsizei stride, const GLvoid* pointer);  // GL_T2F_N3F_V3F only
void fgl_lock_arrays_ext(GLint first, GLsizei count);  // nothing is cached: the arrays are read at each draw
void fgl_unlock_arrays_ext();

// ---- Frame buffers (ES 3.0's own objects under the EXT names) and reading pixels back -----------
void fgl_gen_framebuffers_ext(GLsizei n, GLuint* framebuffers);
void fgl_delete_framebuffers_ext(GLsizei n, const GLuint* framebuffers);
void fgl_bind_framebuffer_ext(GLenum target, GLuint framebuffer);  // GL_FRAMEBUFFER_EXT; 0 is the window's
void fgl_framebuffer_renderbuffer_ext(GLenum target, GLenum attachment, GLenum renderbuffer_target,
                                      GLuint renderbuffer);
void fgl_framebuffer_texture2d_ext(GLenum target, GLenum attachment, GLenum texture_target, GLuint texture,
                                   GLint level);
GLenum fgl_check_framebuffer_status_ext(GLenum target);  // GL_FRAMEBUFFER_COMPLETE_EXT when drawable
void fgl_gen_renderbuffers_ext(GLsizei n, GLuint* renderbuffers);
void fgl_delete_renderbuffers_ext(GLsizei n, const GLuint* renderbuffers);
void fgl_bind_renderbuffer_ext(GLenum target, GLuint renderbuffer);
void fgl_renderbuffer_storage_ext(GLenum target, GLenum internal_format, GLsizei width, GLsizei height);  // GL_RGBA8, GL_DEPTH_COMPONENT24, GL_RGBA16 (as RGBA16F)
void fgl_read_buffer(GLenum mode);  // GL_BACK/GL_FRONT: the window's one colour buffer; GL_COLOR_ATTACHMENT0_EXT
void fgl_read_pixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     GLvoid* pixels);  // GL_RGB or GL_RGBA unsigned bytes, rows packed by the pack alignment
void fgl_copy_tex_image2d(GLenum target, GLint level, GLenum internal_format, GLint x, GLint y, GLsizei width,
                          GLsizei height, GLint border);  // from the read buffer into the bound 2-D texture
void fgl_copy_tex_sub_image2d(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                              GLsizei width, GLsizei height);
const GLubyte* fgl_get_string(GLenum name);  // vendor and renderer of ES; the layer's version and extensions
}

// ---- The layer's own controls (not GL names) -------------------------------------------------
// Puts every piece of state back to GL's initial values with a viewport of
// width x height pixels (what a fresh context of that size starts with).
void fgl_reset(int width, int height);
// Deletes the buffers, vertex array and shaders the layer made (the context must be current);
// the next draw makes them again.
void fgl_release_gl_objects();
// Shader programs generated so far (one per distinct state key).
[[nodiscard]] int fgl_program_count();
