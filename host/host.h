// The host: program entry, loading phase, timeline playback, and the load-time
// services every other subsystem uses (arena, random source, motion curves,
// quit flag).
//
//   arena_start();  t = arena_alloc(64);  ...  arena_release();
//   random_seed(0xDEADBEEF);  int r = random_next();        // 0 .. 32767
//   const CurvePoint* p = motion_curve_value(6);             // during playback
#pragma once
#include <cstdint>

// A scene layer: (order, row, scene_start, time_ms, frame_ms); the result is ignored.
using LayerFn = int (*)(int order, int row, int scene_start, int time_ms, int frame_ms);
// A loading-phase step: non-zero on success.
using LoaderStep = int (*)();

// Song position: order index * 64 + row (rows never reach 64).
constexpr uint32_t song_position(int order, int row) { return uint32_t(order) * 64u + uint32_t(row); }

// ---- Arena: one 8 MiB zero-filled block for load-time tables ----------------
constexpr int arena_capacity = 8 * 1024 * 1024;   // bytes
[[nodiscard]] int arena_start();          // 1 on success, 0 when the block cannot be allocated
[[nodiscard]] void* arena_alloc(int size);  // size rounded up to 8 bytes; zeroed memory owned by
                                            // the arena until arena_release; null when it does not fit
int arena_release();                      // frees the block; always 1
int arena_remaining();                    // bytes still free (0 when not started)

// ---- Random source: one sequence for the whole program (main thread only) ----
void random_seed(uint32_t seed);          // restarts the sequence
[[nodiscard]] int random_next();          // next value, 0 .. 32767

// Seed for content that differs from run to run (the generated name): the calendar
// time in seconds, or the fixed value given with --name-seed for repeatable captures.
[[nodiscard]] uint32_t calendar_seed();

// ---- Quit flag ---------------------------------------------------------------
void request_quit();                      // raised by Escape, window close or a failed step; never cleared
[[nodiscard]] bool quit_requested();
// Ends the run in order with a non-zero exit code: prints "xmasdemo: <reason>" on
// stderr and raises the quit flag. For failures that have no message box of their own.
void fail_run(const char* reason);
[[nodiscard]] bool run_failed();

// ---- Motion curves: 17 recorded paths of 500 points, one per 100 ms ---------
constexpr int motion_curve_count = 17;
constexpr int motion_curve_points = 500;
struct CurvePoint { float x, y; };        // 640 x 480 screen units
[[nodiscard]] int load_motion_curves();   // loader step: converts the embedded curves (arena)
// Samples the listed curves at time_ms (each curve's clock starts the first time it is listed).
void sample_motion_curves(int time_ms, int count, const int* ids);
[[nodiscard]] const CurvePoint* motion_curve_value(int id);  // last sampled value; valid all run
// Four-point cubic through b (t = 0) and c (t = 1).
[[nodiscard]] float cubic_segment(float a, float b, float c, float d, float t);

// ---- Scene table ---------------------------------------------------------------
// Index of the scene entry currently played (0 before playback), for diagnostics.
[[nodiscard]] int current_scene_index();
