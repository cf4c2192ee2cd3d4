// The Win32 platform layer in a real window (under Wine and a virtual X server in
// CI): client size, the two quit events, frame read-back, the counter, thread
// priority, and the wave-out device when one exists.
#include <gtest/gtest.h>

#include <windows.h>

#include <GL/gl.h>

#include <atomic>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"

namespace {

constexpr const char* class_name = "reverevuvavezodazadovev";  // the window class the layer registers
int quit_count = 0;
void count_quit() { ++quit_count; }

class Win32Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() { open = platform_open_window(640, 480, false, "win32 platform test"); }
    static void TearDownTestSuite() { platform_close_window(); }
    void SetUp() override { ASSERT_TRUE(open) << "no window or no GL context"; }
    static inline bool open = false;
};

TEST_F(Win32Window, ClientAreaIsTheRequestedSize) {
    HWND window = FindWindowA(class_name, nullptr);
    ASSERT_NE(window, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);
    EXPECT_FALSE(platform_is_fullscreen());
}

TEST_F(Win32Window, EscapeAndCloseRaiseQuitOtherKeysDoNot) {
    HWND window = FindWindowA(class_name, nullptr);
    ASSERT_NE(window, nullptr);
    platform_set_quit_handler(count_quit);
    platform_pump_events();
    quit_count = 0;
    struct Case { UINT message; WPARAM key; int quits; };
    const Case cases[] = {
        {WM_KEYDOWN, VK_SPACE, 0},
        {WM_KEYUP, VK_ESCAPE, 0},
        {WM_KEYDOWN, VK_ESCAPE, 1},
        {WM_CLOSE, 0, 1},
    };
    for (const Case& c : cases) {
        quit_count = 0;
        ASSERT_TRUE(PostMessageA(window, c.message, c.key, 0));
        platform_pump_events();
        EXPECT_EQ(quit_count, c.quits) << "message " << c.message << " key " << c.key;
    }
    // Closing only raises the flag: the window lives until the shutdown destroys it.
    EXPECT_TRUE(IsWindow(window));
    platform_set_quit_handler(nullptr);
}

TEST_F(Win32Window, ReadsTheFrameTopRowFirst) {
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top 10 rows in red: GL counts rows from the bottom, the read-back from the top.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 470, 640, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> rgb(640 * 480 * 3);
    platform_read_frame(rgb.data(), 640, 480);
    const uint8_t* top = &rgb[(5 * 640 + 320) * 3];
    const uint8_t* below = &rgb[(240 * 640 + 320) * 3];
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(below[0], 64);
    EXPECT_EQ(below[1], 128);
    EXPECT_EQ(below[2], 191);
    platform_swap_buffers();
}

// The window's client size in real pixels, as the drawable reports it.
std::pair<int, int> drawable() {
    int w = -1, h = -1;
    platform_drawable_size(&w, &h);
    return {w, h};
}

TEST_F(Win32Window, ResizingTheWindowResizesTheDrawable) {
    HWND window = FindWindowA(class_name, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_THICKFRAME, 0) << "a sizing border";
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZEBOX, 0) << "a maximise box";
    RECT frame{0, 0, 800, 600};
    AdjustWindowRect(&frame, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                             SWP_NOMOVE | SWP_NOZORDER));
    platform_pump_events();
    EXPECT_EQ(drawable(), std::make_pair(800, 600));
    frame = RECT{0, 0, 640, 480};
    AdjustWindowRect(&frame, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    platform_pump_events();
    EXPECT_EQ(drawable(), std::make_pair(640, 480));
}

// Full screen is a popup without a caption covering the monitor, at the monitor's
// own resolution; each full-screen key goes there and back to the window's size,
// and none of them counts as a key press of the show.
TEST_F(Win32Window, FullScreenKeysCoverTheMonitorAndComeBack) {
    HWND window = FindWindowA(class_name, nullptr);
    ASSERT_NE(window, nullptr);
    const std::pair<int, int> monitor{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    struct Key { const char* name; UINT message; WPARAM key; LPARAM lparam; };
    const Key keys[] = {
        {"F11", WM_KEYDOWN, VK_F11, 0},
        {"F", WM_KEYDOWN, 'F', 0},
        {"Alt+Enter", WM_SYSKEYDOWN, VK_RETURN, LPARAM(1) << 29},
    };
    const uint64_t presses = platform_input_presses();
    for (const Key& k : keys) {
        ASSERT_FALSE(platform_is_fullscreen()) << k.name;
        ASSERT_TRUE(PostMessageA(window, k.message, k.key, k.lparam));
        platform_pump_events();
        EXPECT_TRUE(platform_is_fullscreen()) << k.name;
        EXPECT_EQ(drawable(), monitor) << k.name;
        EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0) << k.name;
        ASSERT_TRUE(PostMessageA(window, k.message, k.key, k.lparam));
        platform_pump_events();
        EXPECT_FALSE(platform_is_fullscreen()) << k.name;
        EXPECT_EQ(drawable(), std::make_pair(640, 480)) << k.name;
        EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, WS_CAPTION) << k.name;
    }
    EXPECT_EQ(platform_input_presses(), presses);
    // A repeat of a held key switches nothing.
    ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_F11, LPARAM(1) << 30));
    platform_pump_events();
    EXPECT_FALSE(platform_is_fullscreen());
}

// With the mode switch, full screen is the display at 640 x 480 where it has that
// mode (else the monitor at its own, and a line on stderr says so); leaving full
// screen gives the display its own mode back in both cases.
TEST_F(Win32Window, ModeSwitchIsGivenBackOnLeavingFullScreen) {
    const auto screen = [] { return std::make_pair(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); };
    const std::pair<int, int> desktop = screen();
    platform_use_mode_switch(true);
    ASSERT_TRUE(platform_set_fullscreen(true));
    const std::pair<int, int> switched = screen();
    EXPECT_TRUE(switched == desktop || switched == std::make_pair(640, 480)) << switched.first << "x" << switched.second;
    EXPECT_EQ(drawable(), switched);
    ASSERT_TRUE(platform_set_fullscreen(false));
    platform_use_mode_switch(false);
    EXPECT_EQ(screen(), desktop);
    EXPECT_EQ(drawable(), std::make_pair(640, 480));
}

TEST_F(Win32Window, MinimisedDrawsNothing) {
    HWND window = FindWindowA(class_name, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    platform_pump_events();
    if (!IsIconic(window)) GTEST_SKIP() << "this window system does not minimise";
    EXPECT_EQ(drawable(), std::make_pair(0, 0));
    ShowWindow(window, SW_RESTORE);
    platform_pump_events();
    EXPECT_EQ(drawable(), std::make_pair(640, 480));
}

TEST(Win32Clock, CounterMovesWithSleeps) {
    const uint64_t frequency = platform_counter_frequency();
    ASSERT_GT(frequency, 1000u);
    const uint64_t before = platform_counter();
    platform_sleep_ms(30);
    const double slept_ms = double(platform_counter() - before) * 1000.0 / double(frequency);
    EXPECT_GE(slept_ms, 25.0);
}

std::atomic<int> seen_priority{0};
std::atomic<bool> thread_ran{false};
int report_priority(void*) {
    seen_priority = GetThreadPriority(GetCurrentThread());
    thread_ran = true;
    return 0;
}

TEST(Win32Threads, StartAtTimeCriticalPriority) {
    ASSERT_TRUE(platform_start_thread(report_priority, nullptr, "priority probe"));
    for (int i = 0; i < 200 && !thread_ran; ++i) Sleep(5);
    ASSERT_TRUE(thread_ran);
    EXPECT_EQ(seen_priority, THREAD_PRIORITY_TIME_CRITICAL);
}

TEST(WaveOut, RingLoopsAndPositionCountsBytesUntilReset) {
    // A ring of 0.1 s: within 0.3 s the device must have gone round it, so the
    // position (bytes since the start, never wrapped to the ring) passes its size.
    audio_use_virtual_clock(false);
    ASSERT_TRUE(audio_open(44100)) << "without a device the output plays silently";
    if (audio_silent()) GTEST_SKIP() << "no wave-out device: " << audio_silent_reason();
    constexpr uint32_t ring_frames = 4410;
    std::vector<int16_t> ring(size_t(ring_frames) * 2, 0);
    audio_start_loop(ring.data(), ring_frames);
    uint64_t last = 0;
    for (int i = 0; i < 30; ++i) {
        Sleep(10);
        const uint64_t bytes = audio_position_bytes();
        EXPECT_GE(bytes, last) << "poll " << i;
        EXPECT_EQ(bytes % 4, 0u);
        last = bytes;
    }
    EXPECT_GT(last, uint64_t(ring_frames) * 4);
    // Paused, the device plays out what it had taken (a few milliseconds), then
    // stands on that frame and goes on from it.
    audio_pause(true);
    const uint64_t paused_at = audio_position_bytes();
    Sleep(50);
    const uint64_t held = audio_position_bytes();
    EXPECT_LT(held - paused_at, 44100u * 4 / 10);
    Sleep(50);
    EXPECT_EQ(audio_position_bytes(), held);
    audio_pause(false);
    for (int i = 0; i < 50 && audio_position_bytes() == held; ++i) Sleep(10);
    EXPECT_GT(audio_position_bytes(), held);
    audio_reset();
    EXPECT_EQ(audio_position_bytes(), 0u);
    audio_close();
}

}  // namespace
