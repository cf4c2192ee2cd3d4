// Platform layer on SDL2 with an OpenGL 1.x compatibility context (OpenGL ES 3.0 under the GL layer).
#include "platform/platform.h"
#include "platform/layer_procs.h"

#include <SDL2/SDL.h>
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
    bool fullscreen = false;               // true only when the display really switched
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
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
         int(MessageBoxResult::ok), "OK"},
    };
    return show_box(SDL_MESSAGEBOX_ERROR, text, caption, buttons, 1, platform.window);
}

bool platform_open_window(int width, int height, bool want_fullscreen, const char* title) {
    platform.fullscreen = false;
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

    Uint32 flags = SDL_WINDOW_OPENGL | (platform.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = nullptr;
    if (want_fullscreen && !platform.headless) {
        // Exclusive 640 x 480 mode; on refusal fall back to a window without a word.
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  flags | SDL_WINDOW_FULLSCREEN);
        if (window) {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(window, &w, &h);
            if (w == width && h == height) {
                platform.fullscreen = true;
                SDL_ShowCursor(SDL_DISABLE);
            } else {
                SDL_DestroyWindow(window);
                window = nullptr;
            }
        }
    }
    if (!window)
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (!window) {
        fprintf(stderr, "xmasdemo: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    platform.window = window;
    platform.gl_context = SDL_GL_CreateContext(window);
    if (!platform.gl_context || SDL_GL_MakeCurrent(window, platform.gl_context) != 0) {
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
    if (platform.window) {
        SDL_DestroyWindow(platform.window);  // leaving full screen restores the desktop mode
        platform.window = nullptr;
    }
    if (platform.fullscreen) SDL_Delay(300);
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

void platform_pump_events() {
    if (!platform.video_ready) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        bool quit = (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) ||
                    (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
                    event.type == SDL_QUIT;
        if (quit && platform.on_quit) platform.on_quit();
        const bool pause = event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_SPACE && !event.key.repeat;
        if (pause && platform.on_pause) platform.on_pause();
        if ((event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym != SDLK_ESCAPE) ||
            event.type == SDL_MOUSEBUTTONDOWN)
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
