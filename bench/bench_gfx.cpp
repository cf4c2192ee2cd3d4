// Load-time cost of the fur textures: the nine rotate-and-blend passes over the
// 256 x 256 picture and its two alpha-weighted mip chains; and the presentation of a
// 640 x 480 frame drawn off screen into a large drawable.
#include <benchmark/benchmark.h>

#include <vector>

#include "gfx/gfx.h"
#include "platform/platform.h"
#include "procgen/procgen.h"

namespace {

// A private copy of the embedded picture, so every iteration starts from the same pixels.
struct FurCopy {
    std::vector<uint8_t> pixels;
    HeadedImage image;
};

FurCopy fur_copy() {
    const HeadedImage& fur = *fur_image();
    FurCopy c{std::vector<uint8_t>(fur.pixels, fur.pixels + fur.byte_size), fur};
    c.image.pixels = c.pixels.data();
    return c;
}

void BM_fluff_nine_passes(benchmark::State& state) {
    FurCopy c = fur_copy();
    const std::vector<uint8_t> original = c.pixels;
    for (auto _ : state) {
        state.PauseTiming();
        c.pixels = original;
        state.ResumeTiming();
        const float angle = fluff_image(c.image, 4, 0.02f);
        benchmark::DoNotOptimize(fluff_image(c.image, 5, angle));
    }
}
BENCHMARK(BM_fluff_nine_passes)->Unit(benchmark::kMillisecond);

// The CPU side of two mip chains: 256 x 256 halved down to 1 x 1, twice.
void BM_two_mip_chains_cpu(benchmark::State& state) {
    FurCopy c = fur_copy();
    std::vector<uint8_t> work(c.pixels.size());
    for (auto _ : state) {
        for (int chain = 0; chain < 2; ++chain) {
            work = c.pixels;
            auto* p = reinterpret_cast<uint32_t*>(work.data());
            for (int w = 256, h = 256; w > 1 || h > 1;) {
                if (h > 1) halve_rows(p, w, h, 1024), h = (h + 1) / 2;
                if (w > 1) halve_columns(p, w, h, 1024), w = (w + 1) / 2;
            }
            benchmark::DoNotOptimize(work.data());
        }
    }
}
BENCHMARK(BM_two_mip_chains_cpu)->Unit(benchmark::kMillisecond);

// The headless Mesa context, its drawable 1440 x 1080 (the picture of a 1920 x 1080
// screen), opened once for every benchmark.
bool bench_context() {
    static const bool context = [] {
        platform_set_headless(true);
        return platform_open_window(1440, 1080, false, "bench");
    }();
    return context;
}

// Both chains uploaded as textures in the headless Mesa context.
void BM_two_mip_chains_upload(benchmark::State& state) {
    if (!bench_context()) {
        state.SkipWithError("no GL context");
        return;
    }
    FurCopy c = fur_copy();
    GLuint textures[2];
    glGenTextures(2, textures);
    for (auto _ : state) {
        benchmark::DoNotOptimize(upload_filtered_mipmaps(textures[0], c.image));
        benchmark::DoNotOptimize(upload_filtered_mipmaps(textures[1], c.image));
        glFinish();
    }
}
BENCHMARK(BM_two_mip_chains_upload)->Unit(benchmark::kMillisecond);

// A cleared 640 x 480 target presented into a picture of range(0) x range(1) pixels in
// the drawable, finished: 1280 x 960 is a whole zoom (one nearest pass), 1440 x 1080 is
// 2.25 (the nearest stage at 1280 x 960, then the linear pass).
void BM_present_640x480(benchmark::State& state) {
    if (!bench_context()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int width = int(state.range(0)), height = int(state.range(1));
    for (auto _ : state) {
        if (!begin_render_target(640, 480)) {
            state.SkipWithError("no render target");
            return;
        }
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        present_render_target(width, height);
        glFinish();
    }
    release_render_target();
}
BENCHMARK(BM_present_640x480)->Args({1280, 960})->Args({1440, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
