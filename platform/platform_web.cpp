// Platform layer in a web page (emscripten): the page's canvas with a WebGL 2
// context (OpenGL ES 3.0, which the GL layer draws with), keyboard and click
// events, performance.now() for the counter. The program runs under Asyncify:
// a buffer swap hands the frame to the browser and resumes at the next
// animation frame, so the loops above this layer stay as they are natively.
// The page (index.html) lays the canvas out at 4:3 and owns full screen (F);
// the drawing buffer is 640 x 480 on software WebGL, scaled by the page, and
// the canvas's size in device pixels on a real GPU, following resizes.
#include "platform/platform.h"
#include "platform/layer_procs.h"

#include <GL/gl.h>
#include <emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr uint64_t counter_frequency = 1000000;  // the real counter counts microseconds
constexpr const char* canvas_target = "#canvas";

struct PlatformState {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_context = 0;  // 0 while no window is open
    bool headless = false;                 // a test page: virtual clock, no input wanted
    bool fullscreen = false;               // true while the canvas fills the screen
    double frame_rate = 0.0;               // Hz of the page's animation frames; 0 when unknown
    void (*on_quit)() = nullptr;           // raised by Escape
    bool quit_pending = false;             // Escape seen since the last pump
    void (*on_pause)() = nullptr;          // raised by Space
    int pause_pending = 0;                 // Space presses since the last pump
    bool virtual_clock = false;
    uint64_t virtual_frequency = 0;        // ticks per second on the virtual clock
    uint64_t virtual_counter = 0;          // ticks; moves only when told
};
PlatformState platform;
uint64_t input_presses = 0;   // keys but Escape and mouse buttons seen on the page

// Resumes when the browser next paints: one step of the show per animation frame.
// A hidden page shows nothing: the step waits until the page is shown again.
// Module.demoFrames counts the frames presented (the page's tests read it).
// A new drawing-buffer size wanted by the page's layout is taken on here, before
// the next frame is drawn (a resize clears the buffer).
EM_ASYNC_JS(void, wait_for_animation_frame, (), {
    Module.demoFrames = (Module.demoFrames || 0) + 1;
    await new Promise(function(resume) { requestAnimationFrame(function() { resume(); }); });
    while (document.hidden)
        await new Promise(function(resume) {
            document.addEventListener("visibilitychange", resume, { once: true });
        });
    var want = Module.demoBufferSize, canvas = Module.canvas;
    if (want && canvas && (canvas.width != want[0] || canvas.height != want[1])) {
        canvas.width = want[0];
        canvas.height = want[1];
    }
});

// Chooses the drawing buffer's size: 640 x 480 scaled by the page on software
// WebGL (its fill cost grows with the pixels), the canvas's size in device pixels
// on a real GPU, watched for resizes. Module.demoRenderSize ("native" or "WxH",
// a page parameter) forces either.
EM_JS(void, choose_buffer_size, (int width, int height), {
    var canvas = Module.canvas;
    var gl = canvas.getContext("webgl2");
    var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
    var renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    var forced = Module.demoRenderSize || "";
    var fixed = /^([0-9]+)x([0-9]+)$/.exec(forced);
    Module.demoRenderer = renderer;
    if (fixed) {
        Module.demoBufferSize = [+fixed[1], +fixed[2]];
        return;
    }
    if (forced != "native" && /swiftshader|llvmpipe|softpipe|software/i.test(renderer)) {
        Module.demoBufferSize = [width, height];
        return;
    }
    function follow() {
        var box = canvas.getBoundingClientRect(), ratio = window.devicePixelRatio || 1;
        var w = Math.round(box.width * ratio), h = Math.round(box.height * ratio);
        if (w > 0 && h > 0) Module.demoBufferSize = [w, h];
    }
    follow();
    if (typeof ResizeObserver != "undefined") {
        Module.demoResizeObserver = new ResizeObserver(follow);
        Module.demoResizeObserver.observe(canvas);
    }
    window.addEventListener("resize", follow);
    Module.demoUnfollow = function() {
        window.removeEventListener("resize", follow);
        if (Module.demoResizeObserver) Module.demoResizeObserver.disconnect();
    };
});

// The page's listeners of this run end with it: a later run is a new instance.
EM_JS(void, forget_page_listeners, (), {
    Module.demoClosed = true;
    if (Module.demoUnfollow) Module.demoUnfollow();
});

// The page's clock stops while the page is hidden, so that the show goes on from
// where it was, with no jump in its motion: milliseconds shown, not counting the
// hidden ones.
EM_JS(void, watch_hidden_time, (), {
    Module.demoHidden = { total: 0, since: document.hidden ? performance.now() : -1 };
    document.addEventListener("visibilitychange", function() {
        if (Module.demoClosed) return;
        var h = Module.demoHidden, now = performance.now();
        if (document.hidden && h.since < 0) h.since = now;
        if (!document.hidden && h.since >= 0) {
            h.total += now - h.since;
            h.since = -1;
        }
    });
});

EM_JS(double, shown_ms, (), {
    var h = Module.demoHidden, now = performance.now();
    if (!h) return now;
    return now - h.total - (h.since >= 0 ? now - h.since : 0);
});

// The display's frame rate in Hz from the median of a few animation-frame
// intervals, 0 when they make no sense. Browsers name no rate of their own.
EM_ASYNC_JS(double, measure_frame_rate, (), {
    var times = [];
    for (var i = 0; i < 9; ++i)
        times.push(await new Promise(function(resume) { requestAnimationFrame(resume); }));
    var gaps = [];
    for (var i = 1; i < times.length; ++i) gaps.push(times[i] - times[i - 1]);
    gaps.sort(function(a, b) { return a - b; });
    var gap = gaps[gaps.length >> 1];
    return gap > 2 && gap < 100 ? 1000 / gap : 0;
});

// Tells the page (index.html) where the run stands: "loading", "playing", "ended",
// or why it cannot start ("no ...", shown on the page).
EM_JS(void, tell_page_state, (const char* state), {
    if (Module.onDemoState) Module.onDemoState(UTF8ToString(state));
});

EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void*) {
    if (!strcmp(event->key, "Escape")) {
        platform.quit_pending = true;
        EM_ASM({ Module.demoQuitting = true; });  // the sound need not start (audio_web.cpp)
        return EM_TRUE;
    }
    if (!event->repeat) ++input_presses;
    if (!strcmp(event->key, " ")) {
        // The key that starts the sound (the page waits for one) pauses nothing.
        const bool starts_sound = EM_ASM_INT({ return Module.demoAwaitingGesture ? 1 : 0; }) != 0;
        if (!event->repeat && !starts_sound) ++platform.pause_pending;
        return EM_TRUE;  // the page does not scroll
    }
    return EM_FALSE;  // F (full screen) is the page's
}

EM_BOOL on_mouse_down(int, const EmscriptenMouseEvent*, void*) {
    ++input_presses;
    return EM_FALSE;   // the page's own click handlers still see it
}

EM_BOOL on_fullscreen_change(int, const EmscriptenFullscreenChangeEvent* event, void*) {
    platform.fullscreen = event->isFullscreen;
    return EM_FALSE;
}

}  // namespace

void platform_set_headless(bool headless) { platform.headless = headless; }
bool platform_is_headless() { return platform.headless; }
bool platform_display_available() { return true; }  // the page is the display

// The page's own warning, when it started the show from its buttons.
bool platform_warned_before_start() { return EM_ASM_INT({ return Module.demoWarned ? 1 : 0; }) != 0; }

// The page asks nothing: full screen is offered by the F key instead of a box.
MessageBoxResult platform_ask_yes_no(const char*, const char*) { return MessageBoxResult::no; }

MessageBoxResult platform_show_ok(const char* text, const char* caption) {
    fprintf(stderr, "xmasdemo: %s: %s\n", caption, text);  // the console of the page
    return MessageBoxResult::ok;
}

void platform_use_mode_switch(bool) {}  // the page has no display modes
bool platform_open_window(int width, int height, bool, const char*) {
    emscripten_set_canvas_element_size(canvas_target, width, height);
    platform.fullscreen = EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }) != 0;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;     // WebGL 2 = OpenGL ES 3.0
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;  // as the native window: one sample per pixel
    attributes.preserveDrawingBuffer = EM_FALSE;
    platform.gl_context = emscripten_webgl_create_context(canvas_target, &attributes);
    if (platform.gl_context <= 0) {
        fprintf(stderr, "xmasdemo: no WebGL 2 context in this browser\n");
        tell_page_state("no WebGL 2 in this browser: the show needs it");
        platform.gl_context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(platform.gl_context);
    // Lets GL_RENDERER name the device (a software one wants the demo's cheaper paths).
    emscripten_webgl_enable_extension(platform.gl_context, "WEBGL_debug_renderer_info");
    // A 16-bit colour target for the afterimage of the calmer show (half floats).
    emscripten_webgl_enable_extension(platform.gl_context, "EXT_color_buffer_float");
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key_down);
    emscripten_set_mousedown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_mouse_down);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE,
                                             on_fullscreen_change);
    glViewport(0, 0, width, height);
    choose_buffer_size(width, height);
    watch_hidden_time();
    // The frame pacing waits for one frame period after each animation frame: a
    // period 2% short of the measured one never makes it miss the next frame.
    if (!platform.headless) platform.frame_rate = measure_frame_rate() * 1.02;
    tell_page_state("loading");
    return true;
}

bool platform_is_fullscreen() { return platform.fullscreen; }

void platform_drawable_size(int* width, int* height) {
    *width = *height = 0;
    if (platform.gl_context <= 0) return;
    emscripten_get_canvas_element_size(canvas_target, width, height);
}
double platform_refresh_rate() { return platform.frame_rate; }

void platform_swap_buffers() {
    if (!platform.gl_context) return;
    // The browser shows what was drawn once control returns to it.
    wait_for_animation_frame();
}

void platform_set_swap_interval(int) {}  // every swap waits for an animation frame

void platform_close_window() {
    if (!platform.gl_context) return;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    forget_page_listeners();   // full screen stays the page's: its ending screen shows there
    emscripten_webgl_destroy_context(platform.gl_context);
    platform.gl_context = 0;
    tell_page_state("ended");
}

void* platform_gl_proc_address(const char* name) { return platform_layer_proc_address(name); }

void platform_set_quit_handler(void (*on_quit)()) { platform.on_quit = on_quit; }
void platform_set_pause_handler(void (*on_pause)()) { platform.on_pause = on_pause; }

uint64_t platform_input_presses() { return input_presses; }

void platform_pump_events() {
    // Events arrive while the program waits for a frame; they are acted on here.
    if (platform.quit_pending && platform.on_quit) {
        platform.quit_pending = false;
        platform.on_quit();
    }
    for (; platform.pause_pending > 0; --platform.pause_pending)
        if (platform.on_pause) platform.on_pause();
}

uint64_t platform_counter() {
    return platform.virtual_clock ? platform.virtual_counter : uint64_t(shown_ms() * 1000.0);
}

uint64_t platform_counter_frequency() {
    return platform.virtual_clock ? platform.virtual_frequency : counter_frequency;
}

void platform_sleep_ms(int ms) {
    if (platform.virtual_clock) {
        platform.virtual_counter += ms > 0 ? uint64_t(ms) * platform.virtual_frequency / 1000 : 1;
        return;
    }
    // A yield (0 ms) returns at once: the frame pacing's short busy wait after an
    // animation frame must not lose the next one to a timer's minimum delay.
    if (ms > 0) emscripten_sleep(unsigned(ms));
}

void platform_use_virtual_clock(uint64_t frequency) {
    platform.virtual_clock = true;
    platform.virtual_frequency = frequency;
    platform.virtual_counter = 0;
}

bool platform_virtual_clock() { return platform.virtual_clock; }

void platform_set_virtual_counter(uint64_t ticks) {
    if (ticks > platform.virtual_counter) platform.virtual_counter = ticks;
}

// A page has one thread: callers do the work from the frame loop instead.
bool platform_start_thread(int (*)(void*), void*, const char*) { return false; }

double platform_peak_resident_mb() {
    return double(emscripten_get_heap_size()) / (1024.0 * 1024.0);  // the heap only grows
}

double platform_process_cpu_seconds() { return double(std::clock()) / CLOCKS_PER_SEC; }
