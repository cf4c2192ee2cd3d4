// Frame cost of the picture scenes in the headless Mesa context at 640 x 480: each
// iteration draws one frame of the scene's layers and waits for it (glFinish).
// Mid-scene curve values; the rocket layers fly it through the view.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include "core/arena.h"
#include "core/curves.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "procgen/procgen.h"
#include "scenes/scenes.h"
#include "text/text.h"

namespace {

// The setup runs on the first call only and its result is kept, so after a failure every later
// scene is skipped too instead of trying again.
bool scene_content() {
    static const bool ready = [] {
        platform_set_headless(true);
        // The order matters: the window brings the GL context that texture work needs, and
        // load_motion_curves allocates from the arena. The first step to fail stops the rest.
        return platform_open_window(640, 480, false, "bench") && arena_start() && load_motion_curves() &&
               init_chrome_envmap() && init_glow_and_silo() && init_screen_images() &&
               init_window_scene_textures() && init_scene_props() && init_exhaust_tables() && init_snowfield() &&
               init_terminal_textures() && init_noise_textures();
    }();
    return ready;
}

using Layer = int (*)(int, int, int, int, int);

// Frames 16 ms apart from time_ms, curves sampled at the same times as in the show.
void run_scene(benchmark::State& state, int order, std::initializer_list<Layer> layers,
               std::initializer_list<int> curves, int time_ms) {
    // Called ahead of the timing loop, so the one-time setup is not counted in the first scene's
    // frame cost.
    if (!scene_content()) {
        state.SkipWithError("no GL context or content");
        return;
    }
    const std::vector<int> ids(curves);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Must come before the layers, which read the stored curve values. A curve's clock starts
        // when it is first sampled: if that is at 800, then 816 lies 16 * 0.01 = 0.16 of a point
        // along. Time never drops below 800 here, so it cannot fall before a start set by these
        // scenes.
        if (!ids.empty()) sample_motion_curves(time_ms, int(ids.size()), ids.data());
        // Layers draw in list order, so backdrops are listed first. The row stays at 8: for order
        // 34 the scene starts at position 2176 and is heard at 2184.
        for (Layer layer : layers) layer(order, 8, order * 64, time_ms, 16);
        glFinish();
        // Steps through 800, 816 and so on to 1104, then returns to 800, a cycle of 20 frames.
        time_ms = time_ms < 1100 ? time_ms + 16 : 800;  // keeps the rocket scenes near the crossing
    }
}

void BM_button_press(benchmark::State& s) { run_scene(s, 34, {layer_button_press}, {2, 9}, 800); }
// An empty curve list skips the sampling step.
void BM_snowfall(benchmark::State& s) { run_scene(s, 38, {layer_backdrop_sky, layer_snowfall}, {}, 800); }
void BM_window_scene(benchmark::State& s) { run_scene(s, 42, {layer_backdrop_sky, draw_window_scene}, {14}, 800); }
void BM_map_route(benchmark::State& s) { run_scene(s, 47, {layer_map_route}, {6}, 800); }
void BM_frog_eyes(benchmark::State& s) { run_scene(s, 48, {layer_frog_eyes}, {3, 4, 5, 6}, 800); }
void BM_leaning_tower(benchmark::State& s) {
    run_scene(s, 50, {layer_backdrop_sky, layer_leaning_tower}, {7, 6}, 800);
}
void BM_window_scene_rocket(benchmark::State& s) {
    run_scene(s, 58, {layer_backdrop_sky, draw_window_scene_rocket}, {15}, 800);
}
void BM_backdrop_warm(benchmark::State& s) { run_scene(s, 59, {layer_backdrop_warm}, {}, 800); }
void BM_terminal_page(benchmark::State& s) {
    run_scene(s, 1, {layer_terminal_backdrop, layer_transmission_page_1, layer_noise_overlay}, {}, 800);
}
void BM_ring_tunnel(benchmark::State& s) { run_scene(s, 36, {draw_ring_tunnel}, {16}, 800); }
void BM_snowfield_rocket(benchmark::State& s) {
    run_scene(s, 55, {layer_backdrop_sky, draw_snowfield_rocket}, {0}, 800);
}
// Shares its order and backdrop with BM_backdrop_warm, so the difference between the two results
// is roughly the cost of draw_snowfield_glow.
void BM_snowfield_glow(benchmark::State& s) {
    run_scene(s, 59, {layer_backdrop_warm, draw_snowfield_glow}, {}, 800);
}

// The unit only changes how the time is printed, not how long or how often the scene runs.
BENCHMARK(BM_button_press)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snowfall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_window_scene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_map_route)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frog_eyes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_leaning_tower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_window_scene_rocket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_backdrop_warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_terminal_page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ring_tunnel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snowfield_rocket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snowfield_glow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
