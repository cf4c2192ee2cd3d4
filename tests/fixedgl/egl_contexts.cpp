/*
 * Opens two offscreen contexts on one display and lets tests switch between them. The first
 * egl_make_current call opens both sides and records the outcome in the shared contexts record;
 * later calls only switch. egl_read_rgba reads whichever side is current, so a caller must read a
 * picture before it switches away.
 */
#include "tests/fixedgl/egl_contexts.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct EglSide {
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

// Written once by open_contexts, then only read.
struct EglContexts {
    // A failure is kept too, so later calls return false at once instead of trying again.
    int state = 0;  // 0 not tried, 1 open, -1 failed
    EGLDisplay display = EGL_NO_DISPLAY;
    EglSide sides[2];  // indexed by EglApi
};
EglContexts contexts;

// Needs an initialised display. On failure it returns false and leaves whatever it already created
// in side.
bool open_side(EglApi api, EglSide& side) {
    const bool es = api == EglApi::es3;
    const EGLint config_attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(contexts.display, config_attribs, &config, 1, &count) || count < 1) {
        std::fprintf(stderr, "egl: no %s pbuffer configuration\n", es ? "ES 3" : "desktop GL");
        return false;
    }
    const EGLint surface_attribs[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    side.surface = eglCreatePbufferSurface(contexts.display, config, surface_attribs);
    // eglCreateContext creates a context for the API bound at that moment, so the binding has to
    // come first.
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return false;
    // The desktop context asks for nothing: Mesa then gives a compatibility profile.
    const EGLint es_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    const EGLint gl_attribs[] = {EGL_NONE};
    side.context = eglCreateContext(contexts.display, config, EGL_NO_CONTEXT, es ? es_attribs : gl_attribs);
    if (side.surface == EGL_NO_SURFACE || side.context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "egl: cannot create the %s context (0x%x)\n", es ? "ES 3" : "desktop GL",
                     unsigned(eglGetError()));
        return false;
    }
    return true;
}

bool open_contexts() {
    // An extension entry point, so it is looked up at run time and may be absent.
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return false;
    contexts.display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (contexts.display == EGL_NO_DISPLAY || !eglInitialize(contexts.display, nullptr, nullptr)) {
        std::fprintf(stderr, "egl: no surfaceless display\n");
        return false;
    }
    // Both sides must open: if either fails, neither can be made current. The order matches the
    // indices egl_make_current uses.
    return open_side(EglApi::desktop_gl, contexts.sides[0]) && open_side(EglApi::es3, contexts.sides[1]);
}

}  // namespace

bool egl_make_current(EglApi api) {
    if (contexts.state == 0) contexts.state = open_contexts() ? 1 : -1;
    if (contexts.state != 1) return false;
    // One context current per thread, whatever its API: release first, then bind.
    eglMakeCurrent(contexts.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    const EglSide& side = contexts.sides[api == EglApi::es3 ? 1 : 0];
    // Bound only after the release above, which acts on the API bound at that time, still the
    // previous side's.
    if (!eglBindAPI(api == EglApi::es3 ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return false;
    return eglMakeCurrent(contexts.display, side.surface, side.surface, side.context);
}

std::vector<uint8_t> egl_read_rgba() {
    std::vector<uint8_t> bottom_up(kWidth * kHeight * 4), top_down(kWidth * kHeight * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    // GL returns the bottom row first, so output row 0 comes from row 479 and row 479 from row 0.
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(bottom_up.data() + (kHeight - 1 - y) * kWidth * 4, kWidth * 4, top_down.data() + y * kWidth * 4);
    return top_down;
}
