// Platform layer: the few operating-system services the demo needs (window with
// a GL 1.x context, events, message boxes, a high-resolution counter, sleeping,
// threads), on SDL2 and Mesa (Linux) or on Win32 and WGL (Windows). Everything
// here runs on the main thread unless a comment says otherwise.
//
//   platform_open_window(640, 480, want_fullscreen, title);  // once
//   while (...) { platform_pump_events(); draw; platform_swap_buffers(); }
//   platform_close_window();
#pragma once
#include <cstdint>

enum class MessageBoxResult { yes, no, ok, failed };

// Headless runs draw into an invisible surface (no display, no input) and may run
// on a virtual clock instead of the real counter. Call before platform_open_window.
void platform_set_headless(bool headless);
bool platform_is_headless();

// Interactive runs: starts the windowing system and tells whether a real display
// is there. False when only SDL's offscreen or dummy drivers would work, which
// would play the show invisibly. Prints nothing.
[[nodiscard]] bool platform_display_available();

// Asks a Yes/No question with no owner window. `failed` when no box can be shown.
MessageBoxResult platform_ask_yes_no(const char* text, const char* caption);
// Shows an OK box owned by the window when one is open; `failed` when it cannot.
MessageBoxResult platform_show_ok(const char* text, const char* caption);

// Opens the single window with an RGBA double-buffered GL 1.x compatibility
// context (at least 16 depth bits) and a width x height client area in the
// desktop's own units (a scaled HiDPI desktop shows it at its scale; the drawable
// has the real pixels), resizable and maximisable, and makes the context current.
// Full screen is a borderless window covering the display the window is on, at
// that display's own resolution, with the cursor hidden; or, after
// platform_use_mode_switch(true), the display switched to width x height. When
// either cannot be made the run goes on in the window (or in the borderless
// full screen) and says so on stderr. Returns false (after printing a one-line
// reason on stderr) when no window or no context can be made.
[[nodiscard]] bool platform_open_window(int width, int height, bool want_fullscreen, const char* title);
// Full screen by an exclusive switch of the display to the window's size instead
// of the borderless window; call before platform_open_window. Every way out of
// the window (platform_close_window, or leaving full screen) restores the mode.
void platform_use_mode_switch(bool on);
bool platform_is_fullscreen();            // true while the window covers its display
// Switches between the window and full screen (F11, Alt+Enter and F in the window
// do the same inside platform_pump_events); false, with a line on stderr, when it
// cannot. Not in the page, where the browser's full screen follows the F key.
bool platform_set_fullscreen(bool on);
// Size of the window's drawable in real pixels now (after resizes, full screen
// and a HiDPI scale); 0 x 0 while the window is minimised or closed. Headless:
// the size it was opened at.
void platform_drawable_size(int* width, int* height);
double platform_refresh_rate();           // Hz of the window's display; 0 when unknown
void platform_swap_buffers();             // presents the back buffer; headless runs also finish the frame there
void platform_set_swap_interval(int n);   // 1 = wait for vertical blank where the driver can
void platform_close_window();             // destroys context and window, restores the mode
void* platform_gl_proc_address(const char* name);  // driver entry point or null

// Drains all pending events; Escape key-down and window close raise the quit
// callback installed here (called on the main thread inside this function);
// F11, Alt+Enter and F switch between the window and full screen.
void platform_pump_events();
void platform_set_quit_handler(void (*on_quit)());
// Space key-down (not its auto-repeat) raises this one, in the same way.
void platform_set_pause_handler(void (*on_pause)());
// Key presses (any key but Escape and the full-screen keys, repeats not counted)
// and mouse-button presses that platform_pump_events has seen so far in the
// window; 0 in headless runs.
[[nodiscard]] uint64_t platform_input_presses();
// True when what surrounds the window (a web page) has already shown the
// photosensitivity warning and the viewer chose to play: no warning of the program's own.
[[nodiscard]] bool platform_warned_before_start();

// High-resolution counter: ticks and ticks per second. On the virtual clock the
// counter only moves through platform_set_virtual_counter and the sleep below.
uint64_t platform_counter();
uint64_t platform_counter_frequency();
// Sleeps ms milliseconds; 0 only yields the processor. On the virtual clock a
// sleep advances the virtual counter by ms (0 ms moves it by one tick, so that a
// busy wait on the counter always ends).
void platform_sleep_ms(int ms);

// Virtual clock for deterministic headless runs: the counter starts at 0 and
// moves only when told. frequency: ticks per second.
void platform_use_virtual_clock(uint64_t frequency);
bool platform_virtual_clock();
void platform_set_virtual_counter(uint64_t ticks);  // never moves it backwards

// Starts a detached thread at the highest priority the system allows (falls back
// to normal priority silently). The thread owns nothing of the caller's.
[[nodiscard]] bool platform_start_thread(int (*body)(void*), void* arg, const char* name);

// Largest resident set the process has had so far, in megabytes (2^20 bytes); 0 when unknown.
double platform_peak_resident_mb();
// Processor time the whole process has used (all its threads), in seconds.
double platform_process_cpu_seconds();

// Reads the frame being drawn (the back buffer, before the swap) as RGB rows,
// top row first, into rgb (width * height * 3 bytes).
void platform_read_frame(uint8_t* rgb, int width, int height);
