// Platform layer on Win32 and WGL: one resizable window of a registered class
// (DPI-aware), an OpenGL 1.x context through the pixel format, full screen as a
// popup covering the monitor (or by a display-mode change), message boxes, the
// performance counter and time-critical threads.
#include "platform/platform.h"

#include <windows.h>
#include <mmsystem.h>
#include <psapi.h>

#include <GL/gl.h>

#include <cstdio>

namespace {

constexpr const char* class_name = "reverevuvavezodazadovev";
constexpr int display_bits = 32;

struct PlatformState {
    HWND window = nullptr;                 // the single window; null when closed
    HDC device_context = nullptr;          // the window's own DC, kept while it is open
    HGLRC gl_context = nullptr;            // current on the main thread while open
    bool class_registered = false;
    bool fullscreen = false;               // the window covers its monitor now
    bool use_mode_switch = false;          // full screen switches the display to the window's size
    bool mode_switched = false;            // the display runs at the window's size now
    int width = 0, height = 0;             // the client size asked for, desktop units (96 dpi)
    WINDOWPLACEMENT placement{};           // the window's place before full screen
    bool headless = false;                 // no boxes, never full screen, never waits for vblank
    void (*on_quit)() = nullptr;           // raised by Escape and window close
    void (*on_pause)() = nullptr;          // raised by Space
    bool virtual_clock = false;
    uint64_t virtual_frequency = 0;        // ticks per second on the virtual clock
    uint64_t virtual_counter = 0;          // ticks; moves only when told
    HMODULE opengl_module = nullptr;       // opengl32.dll, for the GL 1.1 entry points
};
PlatformState platform;
uint64_t input_presses = 0;   // keys but Escape and mouse buttons seen by the window

// A program linked for the GUI subsystem starts without standard streams. When it
// was started from a console (and its streams were not redirected), it borrows that
// console so that --help and the one-line failure reasons are seen.
struct ConsoleAttach {
    ConsoleAttach() {
        const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
        if (err != nullptr && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) return;
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        (void)freopen("CONOUT$", "w", stdout);
        (void)freopen("CONOUT$", "w", stderr);
    }
};
const ConsoleAttach console_attach;

void raise_quit() {
    if (platform.on_quit) platform.on_quit();
}

void toggle_fullscreen() { platform_set_fullscreen(!platform.fullscreen); }

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Bit 30 of lparam: the key was already down (auto-repeat); bit 29: Alt is held.
    const bool first_press = (lparam & (1 << 30)) == 0;
    switch (message) {
    case WM_KEYDOWN:
        if (wparam == VK_ESCAPE) raise_quit();
        else if (wparam == VK_F11 || wparam == 'F') {
            if (first_press) toggle_fullscreen();
            return 0;
        } else if (first_press) ++input_presses;
        if (wparam == VK_SPACE && first_press && platform.on_pause) platform.on_pause();
        break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        ++input_presses;
        break;
    case WM_SYSKEYDOWN:
        if (wparam == VK_RETURN && (lparam & (1 << 29))) {
            if (first_press) toggle_fullscreen();
            return 0;
        }
        break;
    case WM_SYSCHAR:
        if (wparam == VK_RETURN) return 0;  // Alt+Enter without the default beep
        break;
    case WM_SETCURSOR:
        if (platform.fullscreen && LOWORD(lparam) == HTCLIENT) {
            SetCursor(nullptr);   // hidden over the full-screen picture
            return TRUE;
        }
        break;
    case WM_ERASEBKGND:
        return 1;   // GL draws every pixel; erasing would flash the class brush on resizes
    case WM_DPICHANGED:
        // Moved to a monitor of another scale: the size Windows suggests keeps the window's desktop size.
        if (!platform.fullscreen) {
            const RECT* r = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_CLOSE:
        // The run ends through the quit flag; the window is destroyed at shutdown.
        raise_quit();
        return 0;
    case WM_DESTROY:
        raise_quit();
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

bool register_class() {
    if (platform.class_registered) return true;
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = class_name;
    platform.class_registered = RegisterClassA(&wc) != 0;
    if (!platform.class_registered)
        fprintf(stderr, "xmasdemo: cannot register the window class (error %lu)\n", GetLastError());
    return platform.class_registered;
}

bool switch_display_mode(int width, int height) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = display_bits;
    mode.dmPelsWidth = DWORD(width);
    mode.dmPelsHeight = DWORD(height);
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

void destroy_window() {
    if (platform.gl_context) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(platform.gl_context);
        platform.gl_context = nullptr;
    }
    if (platform.device_context) {
        ReleaseDC(platform.window, platform.device_context);
        platform.device_context = nullptr;
    }
    if (platform.window) {
        HWND window = platform.window;
        platform.window = nullptr;
        DestroyWindow(window);
    }
    platform.fullscreen = false;
    if (platform.mode_switched) {
        Sleep(300);
        ChangeDisplaySettingsA(nullptr, 0);  // back to the mode stored in the registry
        platform.mode_switched = false;
    }
}

MessageBoxResult show_box(HWND owner, const char* text, const char* caption, UINT type) {
    switch (MessageBoxA(owner, text, caption, type)) {
    case IDYES: return MessageBoxResult::yes;
    case IDNO: return MessageBoxResult::no;
    case IDOK: return MessageBoxResult::ok;
    default: return MessageBoxResult::failed;
    }
}

}  // namespace

void platform_set_headless(bool headless) { platform.headless = headless; }
bool platform_is_headless() { return platform.headless; }
// A process in a service's window station (no one logged on at it) draws windows
// nobody sees; an interactive station is visible.
bool platform_display_available() {
    if (platform.headless) return false;
    USEROBJECTFLAGS flags{};
    HWINSTA station = GetProcessWindowStation();
    if (!station || !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

MessageBoxResult platform_ask_yes_no(const char* text, const char* caption) {
    if (platform.headless) return MessageBoxResult::failed;
    return show_box(nullptr, text, caption, MB_YESNO);
}

MessageBoxResult platform_show_ok(const char* text, const char* caption) {
    if (platform.headless) return MessageBoxResult::failed;
    return show_box(platform.window, text, caption, MB_OK | MB_ICONERROR);
}

namespace {

constexpr DWORD window_style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;   // caption, sizing border, min and max boxes
constexpr DWORD fullscreen_style = WS_POPUP | WS_VISIBLE;

// Per-monitor DPI awareness where Windows has it (10 1703 and later), else the
// system's: Windows then never scales the window's pixels up, blurred. Looked up
// at run time, so older versions start too.
void declare_dpi_awareness() {
    static bool declared = false;
    if (declared) return;
    declared = true;
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!user32) return;
    using ContextFn = BOOL(WINAPI*)(HANDLE);
    const auto set_context = reinterpret_cast<ContextFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    const HANDLE per_monitor_v2 = reinterpret_cast<HANDLE>(intptr_t(-4));
    if (set_context && set_context(per_monitor_v2)) return;
    using AwareFn = BOOL(WINAPI*)();
    const auto set_aware = reinterpret_cast<AwareFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (set_aware) set_aware();
}

// Pixels per inch of the desktop the window opens on (96 is a scale of 1).
int desktop_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The monitor the window is on, in desktop pixels.
RECT monitor_rect() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(platform.window, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoA(monitor, &info)) return info.rcMonitor;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool enter_fullscreen() {
    if (platform.use_mode_switch && !platform.mode_switched) {
        static bool refusal_told = false;
        platform.mode_switched = switch_display_mode(platform.width, platform.height);
        if (!platform.mode_switched && !refusal_told) {
            refusal_told = true;
            fprintf(stderr, "xmasdemo: the display has no %d x %d mode: full screen at its own resolution instead\n",
                    platform.width, platform.height);
        }
    }
    platform.placement.length = sizeof platform.placement;
    GetWindowPlacement(platform.window, &platform.placement);
    const RECT r = monitor_rect();
    SetWindowLongPtrA(platform.window, GWL_STYLE, LONG_PTR(fullscreen_style));
    platform.fullscreen = true;
    if (!SetWindowPos(platform.window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      SWP_FRAMECHANGED | SWP_NOOWNERZORDER)) {
        fprintf(stderr, "xmasdemo: cannot go full screen (error %lu)\n", GetLastError());
        return false;
    }
    return true;
}

void leave_fullscreen() {
    if (platform.mode_switched) {
        ChangeDisplaySettingsA(nullptr, 0);
        platform.mode_switched = false;
    }
    platform.fullscreen = false;
    SetWindowLongPtrA(platform.window, GWL_STYLE, LONG_PTR(window_style));
    SetWindowPlacement(platform.window, &platform.placement);
    SetWindowPos(platform.window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

}  // namespace

void platform_use_mode_switch(bool on) { platform.use_mode_switch = on; }

bool platform_set_fullscreen(bool on) {
    if (!platform.window || platform.headless) return false;
    if (on == platform.fullscreen) return true;
    if (!on) {
        leave_fullscreen();
        return true;
    }
    if (enter_fullscreen()) return true;
    leave_fullscreen();
    return false;
}

bool platform_open_window(int width, int height, bool want_fullscreen, const char* title) {
    platform.fullscreen = platform.mode_switched = false;
    platform.width = width;
    platform.height = height;
    declare_dpi_awareness();
    if (!register_class()) return false;
    // The client area is width x height in the desktop's units: scaled by its DPI.
    const int dpi = desktop_dpi();
    RECT rect{0, 0, MulDiv(width, dpi, 96), MulDiv(height, dpi, 96)};
    AdjustWindowRect(&rect, window_style, FALSE);
    platform.window = CreateWindowExA(0, class_name, title, window_style, CW_USEDEFAULT, CW_USEDEFAULT,
                                      rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    if (!platform.window) {
        fprintf(stderr, "xmasdemo: cannot open a window (error %lu)\n", GetLastError());
        destroy_window();
        return false;
    }
    if (want_fullscreen && !platform.headless && !platform_set_fullscreen(true))
        fprintf(stderr, "xmasdemo: playing in a window\n");
    platform.device_context = GetDC(platform.window);
    if (!platform.device_context) {
        fprintf(stderr, "xmasdemo: the window has no device context\n");
        destroy_window();
        return false;
    }
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(platform.device_context, &request);
    PIXELFORMATDESCRIPTOR chosen{};
    if (format == 0 || !SetPixelFormat(platform.device_context, format, &request) ||
        !DescribePixelFormat(platform.device_context, format, sizeof chosen, &chosen)) {
        fprintf(stderr, "xmasdemo: no OpenGL pixel format (error %lu)\n", GetLastError());
        destroy_window();
        return false;
    }
    if (chosen.cDepthBits < 16) {
        fprintf(stderr, "xmasdemo: no OpenGL context with a depth buffer (got %d bits)\n", int(chosen.cDepthBits));
        destroy_window();
        return false;
    }
    platform.gl_context = wglCreateContext(platform.device_context);
    if (!platform.gl_context || !wglMakeCurrent(platform.device_context, platform.gl_context)) {
        fprintf(stderr, "xmasdemo: no OpenGL context (error %lu)\n", GetLastError());
        destroy_window();
        return false;
    }
    glViewport(0, 0, width, height);
    return true;
}

bool platform_is_fullscreen() { return platform.fullscreen; }

void platform_drawable_size(int* width, int* height) {
    *width = *height = 0;
    RECT client{};
    if (!platform.window || IsIconic(platform.window) || !GetClientRect(platform.window, &client)) return;
    *width = int(client.right - client.left);
    *height = int(client.bottom - client.top);
}

double platform_refresh_rate() {
    if (!platform.device_context) return 0.0;
    return double(GetDeviceCaps(platform.device_context, VREFRESH));
}

void platform_swap_buffers() {
    if (!platform.device_context) return;
    // Headless frames are finished here, so that a frame's measured time includes
    // the rendering the driver would otherwise still owe.
    if (platform.headless) glFinish();
    SwapBuffers(platform.device_context);
}

void platform_set_swap_interval(int n) {
    // Drivers without the extension pace only through the frame-period wait.
    using SwapIntervalFn = BOOL(WINAPI*)(int);
    auto set_interval = reinterpret_cast<SwapIntervalFn>(platform_gl_proc_address("wglSwapIntervalEXT"));
    if (set_interval) set_interval(n);
}

void platform_close_window() {
    destroy_window();
    if (platform.class_registered) {
        UnregisterClassA(class_name, GetModuleHandleA(nullptr));
        platform.class_registered = false;
    }
}

void* platform_gl_proc_address(const char* name) {
    if (!platform.gl_context) return nullptr;
    PROC proc = wglGetProcAddress(name);
    // Some drivers answer small integers instead of null for names they lack.
    const auto value = reinterpret_cast<intptr_t>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        // GL 1.1 entry points are exported by opengl32.dll itself.
        if (!platform.opengl_module) platform.opengl_module = GetModuleHandleA("opengl32.dll");
        proc = platform.opengl_module ? GetProcAddress(platform.opengl_module, name) : nullptr;
    }
    return reinterpret_cast<void*>(proc);
}

void platform_set_quit_handler(void (*on_quit)()) { platform.on_quit = on_quit; }
void platform_set_pause_handler(void (*on_pause)()) { platform.on_pause = on_pause; }

uint64_t platform_input_presses() { return input_presses; }
bool platform_warned_before_start() { return false; }

void platform_pump_events() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            raise_quit();
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

uint64_t platform_counter() {
    if (platform.virtual_clock) return platform.virtual_counter;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return uint64_t(now.QuadPart);
}

uint64_t platform_counter_frequency() {
    if (platform.virtual_clock) return platform.virtual_frequency;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return uint64_t(frequency.QuadPart);
}

void platform_sleep_ms(int ms) {
    if (platform.virtual_clock) {
        platform.virtual_counter += ms > 0 ? uint64_t(ms) * platform.virtual_frequency / 1000 : 1;
        return;
    }
    Sleep(ms > 0 ? DWORD(ms) : 0);  // 0 gives up the rest of the time slice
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

DWORD WINAPI thread_trampoline(void* p) {
    const ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    // A 1 ms system timer period for the thread's life, so that its short sleeps are honoured.
    const bool fine_timer = timeBeginPeriod(1) == TIMERR_NOERROR;
    const int result = start.body(start.arg);
    if (fine_timer) timeEndPeriod(1);
    return DWORD(result);
}
}  // namespace

bool platform_start_thread(int (*body)(void*), void* arg, const char*) {
    auto* start = new ThreadStart{body, arg};
    HANDLE thread = CreateThread(nullptr, 0, thread_trampoline, start, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        delete start;
        return false;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);  // best effort
    ResumeThread(thread);
    CloseHandle(thread);  // detached: the thread runs on without its handle
    return true;
}

double platform_peak_resident_mb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
    return double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);  // bytes on Windows
}

double platform_process_cpu_seconds() {
    // The C library's clock() counts wall time on Windows; the kernel keeps the processor time.
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    const auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns units
}
