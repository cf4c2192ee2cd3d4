// The two kinds of entry in the show's tables, and the song position they are
// keyed on.
//
//   LoaderStep steps[] = {load_motion_curves, init_earth, ...};   // one per loading frame
//   LayerFn layers[] = {layer_earth_orbit, ...};                 // called every frame
//   if (song_position(order, row) >= entry.start) ...
#pragma once
#include <cstdint>

// A scene layer, called once a frame: order and row of the block being heard, the
// start song position of the current scene entry, whole milliseconds of playback
// (sum of earlier frames' truncated durations) and the previous frame's duration in
// whole milliseconds (0 on the first frame). The result is ignored.
using LayerFn = int (*)(int order, int row, int scene_start, int time_ms, int frame_ms);
// A loading-phase step, run once on its own frame: non-zero on success.
using LoaderStep = int (*)();

// Song position: order index * 64 + row (no pattern of the show has more than 64 rows).
constexpr uint32_t song_position(int order, int row) { return uint32_t(order) * 64u + uint32_t(row); }
