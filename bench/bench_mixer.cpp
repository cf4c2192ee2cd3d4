// Mixing throughput of mix_block, reported as seconds of music mixed per second of
// one core ("x_real_time"). Target: at least 500 for 12 channels at 44 100 Hz.
#include <benchmark/benchmark.h>
#include <vector>
#include "assets/assets.h"
#include "music/music.h"
#include "tests/music/xm_builder.h"

// Plays the song to the end of the timing loop and then frees it, so the caller must not use the
// pointer afterwards.
static void run_blocks(benchmark::State& state, Song* song) {
    if (!song || !player_render_start(song)) {
        state.SkipWithError("module did not load");
        return;
    }
    const OutputFormat& fmt = output_format();
    int64_t frames = 0;
    for (auto _ : state) {
        mix_block();
        frames += fmt.block_length;
    }
    // kIsRate divides the value by the measured time: 441 000 frames at 44 100 Hz are 10 s of
    // music, and mixing them in 0.02 s reports 500.
    state.counters["x_real_time"] =
        benchmark::Counter(double(frames) / double(fmt.mixing_rate), benchmark::Counter::kIsRate);
    player_free(song);
}

static void BM_mix_block_synthetic(benchmark::State& state) {
    player_set_output_format(44100);
    std::vector<uint8_t> bytes = build_xm(demo_song(int(state.range(0))));
    run_blocks(state, load_xm_bytes(bytes));
}
// Each value reaches demo_song through state.range(0), giving two separately reported runs.
BENCHMARK(BM_mix_block_synthetic)->Arg(12)->Arg(4);

static void BM_mix_block_builtin(benchmark::State& state) {
    player_set_output_format(44100);
    std::span<const uint8_t> module = soundtrack_module();
    std::vector<uint8_t> bytes(module.begin(), module.end());
    run_blocks(state, load_xm_bytes(bytes));
}
BENCHMARK(BM_mix_block_builtin);

BENCHMARK_MAIN();
