// Platform layer on Win32 and WGL: one window of a registered class, an OpenGL
// 1.x context through the pixel format, full screen by a display-mode change,
// message boxes, the performance counter and time-critical threads.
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
    bool fullscreen = false;               // true only when the display really switched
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

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_KEYDOWN:
        if (wparam == VK_ESCAPE) raise_quit();
        else if (!(lparam & (1 << 30))) ++input_presses;
        // Bit 30 of lparam: the key was already down (auto-repeat).
        if (wparam == VK_SPACE && (lparam & (1 << 30)) == 0 && platform.on_pause) platform.on_pause();
        break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        ++input_presses;
        break;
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
    if (platform.fullscreen) ShowCursor(TRUE);
    if (platform.window) {
        HWND window = platform.window;
        platform.window = nullptr;
        DestroyWindow(window);
    }
    if (platform.fullscreen) {
        Sleep(300);
        ChangeDisplaySettingsA(nullptr, 0);  // back to the mode stored in the registry
        platform.fullscreen = false;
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

bool platform_open_window(int width, int height, bool want_fullscreen, const char* title) {
    platform.fullscreen = false;
    if (!register_class()) return false;
    DWORD style = WS_POPUPWINDOW | WS_CAPTION | WS_VISIBLE;
    DWORD ex_style = 0;
    if (want_fullscreen && !platform.headless && switch_display_mode(width, height)) {
        platform.fullscreen = true;
        ShowCursor(FALSE);
        style = WS_POPUP | WS_VISIBLE;
        ex_style = WS_EX_TOPMOST;
    }
    RECT rect{0, 0, width, height};
    AdjustWindowRect(&rect, style, FALSE);
    platform.window = CreateWindowExA(ex_style, class_name, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                      rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    if (!platform.window) {
        fprintf(stderr, "xmasdemo: cannot open a window (error %lu)\n", GetLastError());
        destroy_window();
        return false;
    }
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
