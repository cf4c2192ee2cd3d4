// OpenGL extension entry points, bound lazily. Each is called exactly like the GL
// function of the same name; its first call looks the driver's function up by
// name through the platform layer and every later call goes straight to it
// through a table slot. Main thread only, with the GL context current.
//
//   glActiveTextureARB(GL_TEXTURE0_ARB);   // first call binds, later calls jump
//
// A driver without the function: the name is reported on stderr, the run ends
// in order with a non-zero exit code (fail_run), and this and every later call
// of that entry point do nothing.
#pragma once
#include <GL/gl.h>

// glActiveTextureARB(GLenum unit) is declared by <GL/gl.h> itself.
extern "C" {
void glLockArraysEXT(GLint first, GLsizei count);  // compiled vertex arrays: lock [first, first + count)
void glUnlockArraysEXT();                          // releases the lock

// Framebuffer objects, called only where the driver lists GL_EXT_framebuffer_object.
void glGenFramebuffersEXT(GLsizei n, GLuint* framebuffers);
void glDeleteFramebuffersEXT(GLsizei n, const GLuint* framebuffers);
void glBindFramebufferEXT(GLenum target, GLuint framebuffer);
void glFramebufferRenderbufferEXT(GLenum target, GLenum attachment, GLenum renderbuffer_target,
                                  GLuint renderbuffer);
GLenum glCheckFramebufferStatusEXT(GLenum target);
void glGenRenderbuffersEXT(GLsizei n, GLuint* renderbuffers);
void glDeleteRenderbuffersEXT(GLsizei n, const GLuint* renderbuffers);
void glBindRenderbufferEXT(GLenum target, GLuint renderbuffer);
void glRenderbufferStorageEXT(GLenum target, GLenum internal_format, GLsizei width, GLsizei height);

// Separate colour and alpha blend factors, called only where the driver lists GL_EXT_blend_func_separate.
void glBlendFuncSeparateEXT(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha);
}

// Number of driver look-ups made so far (one per entry point ever called).
[[nodiscard]] int gl_entry_point_lookups();
