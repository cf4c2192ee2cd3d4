// The entries of the show's tables (layers, loader steps, warm-ups and the records
// that group them) and the song position they are keyed on.
//
//   LoaderStep steps[] = {load_motion_curves, init_earth, ...};   // one per loading frame
//   LayerFn layers[] = {layer_earth_orbit, ...};                 // called every frame
//   if (song_position(order, row) >= entry.start) ...
#pragma once
#include <cstdint>
#include <span>

// A scene layer, called once a frame: order and row of the block being heard, the
// start song position of the current scene entry, whole milliseconds of playback
// (sum of earlier frames' truncated durations) and the previous frame's duration in
// whole milliseconds (0 on the first frame). The result is ignored.
using LayerFn = int (*)(int order, int row, int scene_start, int time_ms, int frame_ms);
// A loading-phase step, run once on its own frame: non-zero on success.
using LoaderStep = int (*)();

// The show's screen units: every 2-D set-up, motion curve and picture placement is in
// this 640 x 480 space (y downwards in 2-D), whatever the window's pixels.
constexpr int screen_width = 640;
constexpr int screen_height = 480;
// The 4:3 of the show's perspectives, as the double 4.0 / 3.0 (a few keep the float 4/3
// they were drawn with: see their calls).
constexpr double screen_aspect = 4.0 / 3.0;

// Frames a second of the sound the show plays (and of the replay that times its song).
constexpr uint32_t audio_output_rate = 44100;

// Song position: order index * 64 + row (no pattern of the show has more than 64 rows).
constexpr uint32_t song_position(int order, int row) { return uint32_t(order) * 64u + uint32_t(row); }

// A loading-phase warm-up: draws what a scene will draw, with fixed values, so the
// driver builds its code while loading; no random draw, every GL state left as found.
using WarmUp = void (*)();

// One layer function as the show's tables name it.
struct LayerRecord {
    LayerFn fn;
    const char* name;         // the function's name ("draw_ring_tunnel"), for reports
    float afterimage_ms;      // time constant of its afterimage in the calmer show; 0: none
};

// What a scene file contributes to the show, or content that several scenes share:
// the layers it adds to the layer table (in this order), the loader steps it needs
// itself, the shared records whose steps it needs too, and its warm-up.
struct SceneRecord {
    const char* name;                          // "snowfield"
    std::span<const LayerRecord> layers;       // none for shared content
    std::span<const LoaderStep> steps;
    std::span<const SceneRecord* const> uses;
    WarmUp warm_up;                            // null: nothing to warm up
};
