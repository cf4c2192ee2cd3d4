// Platform layer on SDL2 with an OpenGL 1.x compatibility context (OpenGL ES 3.0 under the GL layer).
#include "platform/platform.h"
#include "platform/layer_procs.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#if SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>
#endif
#include <sys/resource.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct PlatformState {
    SDL_Window* window = nullptr;          // the single window; null when closed
    SDL_GLContext gl_context = nullptr;    // current on the main thread while open
    bool fullscreen = false;               // the window covers its display now
    bool use_mode_switch = false;          // full screen switches the display to the window's size
    bool mode_switched = false;            // the display runs at the window's size now
    // Where the window manager has no full-screen state, an unmanaged borderless
    // window over the display draws with the same context, and the managed one
    // waits hidden until the show goes back to it.
    SDL_Window* managed_window = nullptr;  // the hidden managed window while `window` is the cover
    int windowed_width = 0, windowed_height = 0;  // the managed window's real size before full screen
    int width = 0, height = 0;             // the client size asked for, desktop units
    bool headless = false;                 // invisible surface, no input
    bool video_ready = false;              // SDL video subsystem initialised
    void (*on_quit)() = nullptr;           // raised by Escape and window close
    void (*on_pause)() = nullptr;          // raised by Space
    bool virtual_clock = false;
    uint64_t virtual_frequency = 0;        // ticks per second on the virtual clock
    uint64_t virtual_counter = 0;          // ticks; moves only when told
};
PlatformState platform;
uint64_t input_presses = 0;   // keys but Escape and mouse buttons seen by the pump

// The display drivers SDL may try for a window, in SDL's order: never the
// invisible ones, and Wayland only when a compositor's socket can be named at all
// (otherwise libwayland prints its own complaint before failing).
std::string display_drivers() {
    const char* wayland_display = getenv("WAYLAND_DISPLAY");
    const bool wayland_reachable = getenv("XDG_RUNTIME_DIR") || (wayland_display && wayland_display[0] == '/');
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !wayland_reachable) continue;
        list += (list.empty() ? "" : ",") + name;
    }
    return list;
}

bool init_video(bool quiet) {
    if (platform.video_ready) return true;
    if (platform.headless) {
        // The offscreen driver renders through EGL without any display server.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    } else if (!getenv("SDL_VIDEODRIVER")) {
        // A driver the user names is tried as named; otherwise only real displays.
        const std::string drivers = display_drivers();
        if (drivers.empty()) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (!quiet) fprintf(stderr, "xmasdemo: no display: %s\n", SDL_GetError());
        return false;
    }
    platform.video_ready = true;
    return true;
}

MessageBoxResult show_box(Uint32 flags, const char* text, const char* caption,
                          const SDL_MessageBoxButtonData* buttons, int count, SDL_Window* owner) {
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = owner;
    data.title = caption;
    data.message = text;
    data.numbuttons = count;
    data.buttons = buttons;
    int hit = -1;
    if (SDL_ShowMessageBox(&data, &hit) != 0 || hit < 0) return MessageBoxResult::failed;
    return MessageBoxResult(hit);
}

}  // namespace

void platform_set_headless(bool headless) { platform.headless = headless; }

bool platform_display_available() {
    if (platform.headless || !init_video(true)) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    platform.video_ready = false;
    return false;
}
bool platform_is_headless() { return platform.headless; }

MessageBoxResult platform_ask_yes_no(const char* text, const char* caption) {
    if (platform.headless) return MessageBoxResult::failed;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, int(MessageBoxResult::yes), "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, int(MessageBoxResult::no), "No"},
    };
    return show_box(SDL_MESSAGEBOX_INFORMATION, text, caption, buttons, 2, nullptr);
}

MessageBoxResult platform_show_ok(const char* text, const char* caption) {
    if (platform.headless) return MessageBoxResult::failed;
    // A full-screen window (the unmanaged cover above all) would hide the box and
    // leave its reader before a picture that waits for an answer.
    if (platform.fullscreen) platform_set_fullscreen(false);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
         int(MessageBoxResult::ok), "OK"},
    };
    return show_box(SDL_MESSAGEBOX_ERROR, text, caption, buttons, 1, platform.window);
}

namespace {

// The display the window is on (the first one before there is a window).
int window_display() {
    const int display = platform.window ? SDL_GetWindowDisplayIndex(platform.window) : 0;
    return display < 0 ? 0 : display;
}

// Exclusive full screen needs a display mode of exactly the window's size; SDL
// would otherwise take the nearest larger one and leave a smaller picture in it.
bool display_has_window_mode(SDL_DisplayMode* mode) {
    SDL_DisplayMode wanted{};
    wanted.w = platform.width;
    wanted.h = platform.height;
    return SDL_GetClosestDisplayMode(window_display(), &wanted, mode) && mode->w == platform.width &&
           mode->h == platform.height;
}

// The full-screen flag of the kind this run uses: the display switched to the
// window's size, or the borderless window at the display's own resolution.
// Tells once why an asked-for mode switch is not possible.
Uint32 fullscreen_flag() {
    static bool refusal_told = false;
    SDL_DisplayMode mode{};
    if (platform.use_mode_switch && display_has_window_mode(&mode)) {
        if (platform.window) SDL_SetWindowDisplayMode(platform.window, &mode);
        return SDL_WINDOW_FULLSCREEN;
    }
    if (platform.use_mode_switch && !refusal_told) {
        refusal_told = true;
        fprintf(stderr, "xmasdemo: the display has no %d x %d mode: full screen at its own resolution instead\n",
                platform.width, platform.height);
    }
    return SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Where the window really is on the screen. SDL reports the size it asked for as
// soon as it asks, which a window manager without a full-screen state never
// grants, so on X11 the server is asked.
SDL_Rect window_geometry() {
    SDL_Rect r{};
    SDL_GetWindowPosition(platform.window, &r.x, &r.y);
    SDL_GetWindowSize(platform.window, &r.w, &r.h);
#if SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(platform.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        XWindowAttributes attributes{};
        Window child = 0;
        if (XGetWindowAttributes(display, info.info.x11.window, &attributes) &&
            XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &r.x, &r.y, &child)) {
            r.w = attributes.width;
            r.h = attributes.height;
        }
    }
#endif
    return r;
}

bool covers_display() {
    SDL_Rect bounds{};
    const SDL_Rect r = window_geometry();
    return SDL_GetDisplayBounds(window_display(), &bounds) == 0 && r.x <= bounds.x && r.y <= bounds.y &&
           r.x + r.w >= bounds.x + bounds.w && r.y + r.h >= bounds.y + bounds.h;
}

// Reads back what the window really is now: full screen only when it covers the
// bounds of its display, the mode switched only when the display runs at the
// window's size. The cursor is hidden over a full-screen window.
void note_window_state() {
    platform.fullscreen = false;
    platform.mode_switched = false;
    if (!platform.window || platform.headless) return;
    const Uint32 flags = SDL_GetWindowFlags(platform.window);
    platform.fullscreen = ((flags & SDL_WINDOW_FULLSCREEN) || platform.managed_window) && covers_display();
    SDL_DisplayMode current{};
    if (platform.fullscreen && (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN &&
        SDL_GetCurrentDisplayMode(window_display(), &current) == 0)
        platform.mode_switched = current.w == platform.width && current.h == platform.height;
    SDL_ShowCursor(platform.fullscreen ? SDL_DISABLE : SDL_ENABLE);
}

// The window manager answers a change of state or size asynchronously: up to
// half a second for the window to cover its display.
bool wait_until_covering() {
    for (int waited = 0; waited < 500; waited += 20) {
        SDL_PumpEvents();
        if (covers_display()) return true;
        SDL_Delay(20);
    }
    return covers_display();
}

void back_to_window() {
    if (!platform.managed_window) {
        SDL_SetWindowFullscreen(platform.window, 0);
        return;
    }
    SDL_Window* cover = platform.window;
    platform.window = platform.managed_window;
    platform.managed_window = nullptr;
    // SDL took the refused full-screen size for the window's own: the size it had is given back.
    SDL_SetWindowSize(platform.window, platform.windowed_width, platform.windowed_height);
    SDL_ShowWindow(platform.window);
    SDL_GL_MakeCurrent(platform.window, platform.gl_context);
    SDL_DestroyWindow(cover);
}

// Full screen through the window manager's full-screen state; where it has none
// (it leaves the window as it was), the unmanaged cover window. False, with a
// line on stderr, when neither covers the display.
bool enter_fullscreen() {
    const SDL_Rect windowed = window_geometry();
    platform.windowed_width = windowed.w;
    platform.windowed_height = windowed.h;
    if (SDL_SetWindowFullscreen(platform.window, fullscreen_flag()) != 0) {
        fprintf(stderr, "xmasdemo: cannot go full screen: %s\n", SDL_GetError());
        return false;
    }
    if (wait_until_covering()) return true;
    // Leaving the refused state also gives a switched display its own mode back.
    SDL_SetWindowFullscreen(platform.window, 0);
    if (platform.use_mode_switch)
        fprintf(stderr, "xmasdemo: the window manager cannot show a window full screen: full screen at the "
                        "display's own resolution instead\n");
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(window_display(), &bounds);
    // A popup menu's window is one the window manager leaves alone (override-redirect on X11).
    SDL_Window* cover = SDL_CreateWindow(SDL_GetWindowTitle(platform.window), bounds.x, bounds.y, bounds.w, bounds.h,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_BORDERLESS |
                                             SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SHOWN);
    if (!cover || (platform.gl_context && SDL_GL_MakeCurrent(cover, platform.gl_context) != 0)) {
        fprintf(stderr, "xmasdemo: cannot go full screen: %s\n", SDL_GetError());
        if (cover) SDL_DestroyWindow(cover);
        if (platform.gl_context) SDL_GL_MakeCurrent(platform.window, platform.gl_context);
        return false;
    }
    platform.managed_window = platform.window;
    platform.window = cover;
    SDL_HideWindow(platform.managed_window);
    SDL_RaiseWindow(cover);
    SDL_SetWindowInputFocus(cover);
    if (wait_until_covering()) return true;
    fprintf(stderr, "xmasdemo: cannot go full screen: the window does not cover the display\n");
    back_to_window();
    return false;
}

}  // namespace

void platform_use_mode_switch(bool on) { platform.use_mode_switch = on; }

bool platform_open_window(int width, int height, bool want_fullscreen, const char* title) {
    platform.fullscreen = platform.mode_switched = false;
    platform.width = width;
    platform.height = height;
    if (!init_video(false)) return false;
#if XMASDEMO_GL_ES
    // The demo draws through the GL layer, which draws with OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);

    // The size is in the desktop's units; the drawable has the display's real pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= platform.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        fprintf(stderr, "xmasdemo: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    platform.window = window;
    if (want_fullscreen && !platform.headless && !enter_fullscreen())
        fprintf(stderr, "xmasdemo: playing in a window\n");
    note_window_state();
    // The window drawn into: the cover window when full screen needed one.
    platform.gl_context = SDL_GL_CreateContext(platform.window);
    if (!platform.gl_context || SDL_GL_MakeCurrent(platform.window, platform.gl_context) != 0) {
        fprintf(stderr, "xmasdemo: no OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    int depth = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    if (depth < 16) {
        fprintf(stderr, "xmasdemo: no OpenGL context with a depth buffer (got %d bits)\n", depth);
        return false;
    }
    glViewport(0, 0, width, height);
    return true;
}

bool platform_is_fullscreen() { return platform.fullscreen; }

bool platform_set_fullscreen(bool on) {
    if (!platform.window || platform.headless) return false;
    const bool done = on ? enter_fullscreen() : (back_to_window(), true);
    note_window_state();
    return done;
}

void platform_drawable_size(int* width, int* height) {
    *width = *height = 0;
    if (!platform.window || (SDL_GetWindowFlags(platform.window) & SDL_WINDOW_MINIMIZED)) return;
    SDL_GL_GetDrawableSize(platform.window, width, height);
}

double platform_refresh_rate() {
    if (!platform.window) return 0.0;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(platform.window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
    return double(mode.refresh_rate);
}

void platform_swap_buffers() {
    if (!platform.window) return;
    // The offscreen driver's surface is a single-buffered pbuffer whose swap does
    // nothing, so without this the driver would queue frame after frame of commands
    // (unbounded memory, and the work landing on whichever later frame waits).
    // Finishing here ends each frame as a window's swap does.
    if (platform.headless) glFinish();
    SDL_GL_SwapWindow(platform.window);
}

void platform_set_swap_interval(int n) {
    // Adaptive or unsupported intervals fail quietly; the pacing wait still holds the rate.
    SDL_GL_SetSwapInterval(n);
}

void platform_close_window() {
    if (platform.gl_context) {
        SDL_GL_MakeCurrent(platform.window, nullptr);
        SDL_GL_DeleteContext(platform.gl_context);
        platform.gl_context = nullptr;
    }
    if (platform.fullscreen) SDL_ShowCursor(SDL_ENABLE);
    const bool restore_mode = platform.mode_switched;
    if (platform.window) {
        SDL_DestroyWindow(platform.window);  // leaving full screen restores the desktop mode
        platform.window = nullptr;
    }
    if (platform.managed_window) SDL_DestroyWindow(platform.managed_window);
    platform.managed_window = nullptr;
    platform.fullscreen = platform.mode_switched = false;
    if (restore_mode) SDL_Delay(300);
    if (platform.video_ready) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    platform.video_ready = false;
}

#if XMASDEMO_GL_ES
void* platform_gl_proc_address(const char* name) { return platform_layer_proc_address(name); }
#else
void* platform_gl_proc_address(const char* name) { return SDL_GL_GetProcAddress(name); }
#endif

void platform_set_quit_handler(void (*on_quit)()) { platform.on_quit = on_quit; }
void platform_set_pause_handler(void (*on_pause)()) { platform.on_pause = on_pause; }

namespace {
// F11, Alt+Enter and F (as in the page): the keys that switch full screen.
bool is_fullscreen_key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    return sym == SDLK_F11 || sym == SDLK_f ||
           ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT));
}
}  // namespace

void platform_pump_events() {
    if (!platform.video_ready) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        bool quit = (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) ||
                    (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
                    event.type == SDL_QUIT;
        if (quit && platform.on_quit) platform.on_quit();
        const bool key_down = event.type == SDL_KEYDOWN && !event.key.repeat;
        const bool pause = key_down && event.key.keysym.sym == SDLK_SPACE;
        if (pause && platform.on_pause) platform.on_pause();
        const bool fullscreen_key = key_down && is_fullscreen_key(event.key);
        if (fullscreen_key && platform.window)
            platform_set_fullscreen(!platform.fullscreen);
        // A window manager's own full screen or maximise, or a move to another display.
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              event.window.event == SDL_WINDOWEVENT_MOVED))
            note_window_state();
        if ((key_down && event.key.keysym.sym != SDLK_ESCAPE && !fullscreen_key) || event.type == SDL_MOUSEBUTTONDOWN)
            ++input_presses;
    }
}

uint64_t platform_input_presses() { return input_presses; }
bool platform_warned_before_start() { return false; }

uint64_t platform_counter() {
    return platform.virtual_clock ? platform.virtual_counter : SDL_GetPerformanceCounter();
}

uint64_t platform_counter_frequency() {
    return platform.virtual_clock ? platform.virtual_frequency : SDL_GetPerformanceFrequency();
}

void platform_sleep_ms(int ms) {
    if (platform.virtual_clock) {
        platform.virtual_counter += ms > 0 ? uint64_t(ms) * platform.virtual_frequency / 1000 : 1;
        return;
    }
    if (ms <= 0)
        SDL_Delay(0);  // yields the time slice
    else
        SDL_Delay(Uint32(ms));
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

namespace {
struct ThreadStart { int (*body)(void*); void* arg; };

int thread_trampoline(void* p) {
    ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);  // best effort
    return start.body(start.arg);
}
}  // namespace

bool platform_start_thread(int (*body)(void*), void* arg, const char* name) {
    auto* start = new ThreadStart{body, arg};
    SDL_Thread* thread = SDL_CreateThread(thread_trampoline, name, start);
    if (!thread) {
        delete start;
        return false;
    }
    SDL_DetachThread(thread);
    return true;
}

double platform_peak_resident_mb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
    return double(usage.ru_maxrss) / 1024.0;  // Linux counts kilobytes
}

double platform_process_cpu_seconds() { return double(std::clock()) / CLOCKS_PER_SEC; }
