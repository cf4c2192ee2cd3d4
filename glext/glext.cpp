// Lazily bound extension entry points. The exported functions carry the GL names
// and forward through a table of function pointers; each slot starts at a binder
// that looks the driver's function up once, stores it in the slot and forwards
// the call that triggered it. A missing function is reported once and replaced
// by a do-nothing stand-in, so no look-up is ever retried.
#include "glext/glext.h"

#include <cstdio>

#include "core/quit.h"
#include "platform/platform.h"

namespace {

// Routes each extension call through one slot of a function table. On first use the slot leads to
// its binder, which goes through bind_slot and look_up to the platform's address query, then
// repeats the call through the updated slot. Later calls go from the exported function straight to
// the driver. The binders are declared ahead of the table because its initialiser names them,
// while their bodies need the table.
void bind_active_texture(GLenum unit);
void bind_lock_arrays(GLint first, GLsizei count);
void bind_unlock_arrays();
void bind_gen_framebuffers(GLsizei n, GLuint* ids);
void bind_delete_framebuffers(GLsizei n, const GLuint* ids);
void bind_bind_framebuffer(GLenum target, GLuint id);
void bind_framebuffer_renderbuffer(GLenum target, GLenum attachment, GLenum rb_target, GLuint rb);
GLenum bind_check_framebuffer_status(GLenum target);
void bind_gen_renderbuffers(GLsizei n, GLuint* ids);
void bind_delete_renderbuffers(GLsizei n, const GLuint* ids);
void bind_bind_renderbuffer(GLenum target, GLuint id);
void bind_renderbuffer_storage(GLenum target, GLenum format, GLsizei width, GLsizei height);
void bind_blend_func_separate(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha);

// The initialiser below is positional, so the field order must match it. Several fields share a
// signature, such as the framebuffer and renderbuffer generators, and swapping those would still
// compile.
struct GlEntryTable {
    void (*active_texture)(GLenum);
    void (*lock_arrays)(GLint, GLsizei);
    void (*unlock_arrays)();
    void (*gen_framebuffers)(GLsizei, GLuint*);
    void (*delete_framebuffers)(GLsizei, const GLuint*);
    void (*bind_framebuffer)(GLenum, GLuint);
    void (*framebuffer_renderbuffer)(GLenum, GLenum, GLenum, GLuint);
    GLenum (*check_framebuffer_status)(GLenum);
    void (*gen_renderbuffers)(GLsizei, GLuint*);
    void (*delete_renderbuffers)(GLsizei, const GLuint*);
    void (*bind_renderbuffer)(GLenum, GLuint);
    void (*renderbuffer_storage)(GLenum, GLenum, GLsizei, GLsizei);
    void (*blend_func_separate)(GLenum, GLenum, GLenum, GLenum);
};

// Main thread only; a slot changes once, from its binder to the driver (or the stand-in).
GlEntryTable entry = {
    bind_active_texture,    bind_lock_arrays,           bind_unlock_arrays,
    bind_gen_framebuffers,  bind_delete_framebuffers,   bind_bind_framebuffer,
    bind_framebuffer_renderbuffer, bind_check_framebuffer_status, bind_gen_renderbuffers,
    bind_delete_renderbuffers, bind_bind_renderbuffer,  bind_renderbuffer_storage,
    bind_blend_func_separate,
};
// Grows by one for each slot on its first use, so it cannot pass 13, the number of slots.
int lookups = 0;

// The driver's function of that name, or null after reporting it and failing the run.
void* look_up(const char* name) {
    ++lookups;
    void* function = platform_gl_proc_address(name);
    if (!function) {
        char reason[128];
        snprintf(reason, sizeof reason, "the OpenGL driver has no %s", name);
        fail_run(reason);
    }
    return function;
}

// Stores the driver's function (or the stand-in) into the slot.
template <typename Fn>
void bind_slot(Fn& slot, const char* name, Fn missing) {
    void* function = look_up(name);
    slot = function ? reinterpret_cast<Fn>(function) : missing;
}

void bind_active_texture(GLenum unit) {
    // The unary plus turns the lambda into a plain function pointer; a bare lambda would not match
    // the slot's type in the deduction.
    bind_slot(entry.active_texture, "glActiveTextureARB", +[](GLenum) {});
    // Has to follow bind_slot: until the slot is replaced it holds this very function, and the
    // call would recurse without end.
    entry.active_texture(unit);
}

void bind_lock_arrays(GLint first, GLsizei count) {
    bind_slot(entry.lock_arrays, "glLockArraysEXT", +[](GLint, GLsizei) {});
    entry.lock_arrays(first, count);
}

void bind_unlock_arrays() {
    bind_slot(entry.unlock_arrays, "glUnlockArraysEXT", +[]() {});
    entry.unlock_arrays();
}

void bind_gen_framebuffers(GLsizei n, GLuint* ids) {
    bind_slot(entry.gen_framebuffers, "glGenFramebuffersEXT", +[](GLsizei, GLuint*) {});
    entry.gen_framebuffers(n, ids);
}

void bind_delete_framebuffers(GLsizei n, const GLuint* ids) {
    bind_slot(entry.delete_framebuffers, "glDeleteFramebuffersEXT", +[](GLsizei, const GLuint*) {});
    entry.delete_framebuffers(n, ids);
}

void bind_bind_framebuffer(GLenum target, GLuint id) {
    bind_slot(entry.bind_framebuffer, "glBindFramebufferEXT", +[](GLenum, GLuint) {});
    entry.bind_framebuffer(target, id);
}

void bind_framebuffer_renderbuffer(GLenum target, GLenum attachment, GLenum rb_target, GLuint rb) {
    bind_slot(entry.framebuffer_renderbuffer, "glFramebufferRenderbufferEXT",
              +[](GLenum, GLenum, GLenum, GLuint) {});
    entry.framebuffer_renderbuffer(target, attachment, rb_target, rb);
}

// The one slot whose result steers its callers: on anything but "complete",
// open_capture_framebuffer and bind_target rebind the outer framebuffer, delete their objects and
// report failure.
GLenum bind_check_framebuffer_status(GLenum target) {
    // The stand-in answers "unsupported", so a caller falls back to the window's buffers.
    bind_slot(entry.check_framebuffer_status, "glCheckFramebufferStatusEXT",
              +[](GLenum) -> GLenum { return 0x8CDD; });
    return entry.check_framebuffer_status(target);
}

void bind_gen_renderbuffers(GLsizei n, GLuint* ids) {
    // Bound apart from the framebuffer generator, so either can be missing without the other.
    bind_slot(entry.gen_renderbuffers, "glGenRenderbuffersEXT", +[](GLsizei, GLuint*) {});
    entry.gen_renderbuffers(n, ids);
}

void bind_delete_renderbuffers(GLsizei n, const GLuint* ids) {
    bind_slot(entry.delete_renderbuffers, "glDeleteRenderbuffersEXT", +[](GLsizei, const GLuint*) {});
    entry.delete_renderbuffers(n, ids);
}

void bind_bind_renderbuffer(GLenum target, GLuint id) {
    bind_slot(entry.bind_renderbuffer, "glBindRenderbufferEXT", +[](GLenum, GLuint) {});
    entry.bind_renderbuffer(target, id);
}

void bind_renderbuffer_storage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    bind_slot(entry.renderbuffer_storage, "glRenderbufferStorageEXT",
              +[](GLenum, GLenum, GLsizei, GLsizei) {});
    entry.renderbuffer_storage(target, format, width, height);
}

void bind_blend_func_separate(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha) {
    bind_slot(entry.blend_func_separate, "glBlendFuncSeparateEXT", +[](GLenum, GLenum, GLenum, GLenum) {});
    entry.blend_func_separate(src_rgb, dst_rgb, src_alpha, dst_alpha);
}

}  // namespace

extern "C" {
// The slot is read anew on each call. A copy of the pointer taken before the first call would keep
// leading to the binder and repeat the look-up every time.
void glActiveTextureARB(GLenum unit) { entry.active_texture(unit); }
void glLockArraysEXT(GLint first, GLsizei count) { entry.lock_arrays(first, count); }
void glUnlockArraysEXT() { entry.unlock_arrays(); }
void glGenFramebuffersEXT(GLsizei n, GLuint* ids) { entry.gen_framebuffers(n, ids); }
void glDeleteFramebuffersEXT(GLsizei n, const GLuint* ids) { entry.delete_framebuffers(n, ids); }
void glBindFramebufferEXT(GLenum target, GLuint id) { entry.bind_framebuffer(target, id); }
void glFramebufferRenderbufferEXT(GLenum target, GLenum attachment, GLenum rb_target, GLuint rb) {
    entry.framebuffer_renderbuffer(target, attachment, rb_target, rb);
}
GLenum glCheckFramebufferStatusEXT(GLenum target) { return entry.check_framebuffer_status(target); }
void glGenRenderbuffersEXT(GLsizei n, GLuint* ids) { entry.gen_renderbuffers(n, ids); }
void glDeleteRenderbuffersEXT(GLsizei n, const GLuint* ids) { entry.delete_renderbuffers(n, ids); }
void glBindRenderbufferEXT(GLenum target, GLuint id) { entry.bind_renderbuffer(target, id); }
void glRenderbufferStorageEXT(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    entry.renderbuffer_storage(target, format, width, height);
}
void glBlendFuncSeparateEXT(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha) {
    entry.blend_func_separate(src_rgb, dst_rgb, src_alpha, dst_alpha);
}
}

// Stays at 0 until the first extension call, since nothing is looked up at start-up; missing
// functions are counted as well.
int gl_entry_point_lookups() { return lookups; }
