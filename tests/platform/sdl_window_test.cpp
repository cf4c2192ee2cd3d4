// The SDL platform layer in a real window on an X server (scripts/test_window_x11.sh
// runs it under each window manager): the drawable follows resizes and full
// screen, full screen covers the display at its own size and comes back to the
// window's, and the context draws into whichever window is shown.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <GL/gl.h>

#include <utility>
#include <vector>

#include "platform/platform.h"

namespace {

std::pair<int, int> drawable() {
    int w = -1, h = -1;
    platform_drawable_size(&w, &h);
    return {w, h};
}

// Lets the window manager answer: up to 2 s for the drawable to reach `size`.
std::pair<int, int> wait_for_drawable(std::pair<int, int> size) {
    for (int i = 0; i < 100 && drawable() != size; ++i) {
        platform_pump_events();
        SDL_Delay(20);
    }
    return drawable();
}

std::pair<int, int> display_size() {
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    return {bounds.w, bounds.h};
}

// Clears the drawable to a colour and reads its middle pixel back before the swap.
std::vector<uint8_t> clear_and_read(float r, float g, float b) {
    const auto [w, h] = drawable();
    glViewport(0, 0, w, h);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixel(4);
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    platform_swap_buffers();
    return {pixel[0], pixel[1], pixel[2]};
}

class SdlWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { open = platform_open_window(640, 480, false, "sdl window test"); }
    static void TearDownTestSuite() { platform_close_window(); }
    void SetUp() override { ASSERT_TRUE(open) << "no window or no GL context"; }
    static inline bool open = false;
};

TEST_F(SdlWindow, OpensAtTheAskedSizeResizableInAWindow) {
    EXPECT_EQ(wait_for_drawable({640, 480}), std::make_pair(640, 480));
    EXPECT_FALSE(platform_is_fullscreen());
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
}

TEST_F(SdlWindow, TheDrawableFollowsAResize) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 800, 600);
    EXPECT_EQ(wait_for_drawable({800, 600}), std::make_pair(800, 600));
    const std::vector<uint8_t> red{255, 0, 0};
    EXPECT_EQ(clear_and_read(1, 0, 0), red);
    SDL_SetWindowSize(window, 640, 480);
    EXPECT_EQ(wait_for_drawable({640, 480}), std::make_pair(640, 480));
}

// Twice there and back: the second time must work as the first (the cover window of
// a window manager without a full-screen state is made anew each time).
TEST_F(SdlWindow, FullScreenCoversTheDisplayAndComesBack) {
    const std::vector<uint8_t> green{0, 255, 0}, blue{0, 0, 255};
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(platform_set_fullscreen(true)) << round;
        EXPECT_TRUE(platform_is_fullscreen()) << round;
        EXPECT_EQ(wait_for_drawable(display_size()), display_size()) << round;
        EXPECT_EQ(clear_and_read(0, 1, 0), green) << round << ": the context draws into the full-screen window";
        ASSERT_TRUE(platform_set_fullscreen(false)) << round;
        EXPECT_FALSE(platform_is_fullscreen()) << round;
        EXPECT_EQ(wait_for_drawable({640, 480}), std::make_pair(640, 480)) << round;
        EXPECT_EQ(clear_and_read(0, 0, 1), blue) << round << ": and into the window again";
    }
}

}  // namespace
