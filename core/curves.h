// Motion curves: 17 recorded 2-D paths of 500 points, one point per 100 ms, played
// with a four-point cubic from the first frame a scene lists them.
//
//   load_motion_curves();                       // loader step (tables in the arena)
//   sample_motion_curves(time_ms, n, ids);      // once a frame, by the timeline
//   const CurvePoint* p = motion_curve_value(6);  // in a layer
#pragma once

constexpr int motion_curve_count = 17;
constexpr int motion_curve_points = 500;
struct CurvePoint { float x, y; };          // 640 x 480 screen units

[[nodiscard]] int load_motion_curves();     // loader step: converts the embedded curves (arena)
// Samples the listed curves at time_ms (each curve's clock starts the first time it is listed).
void sample_motion_curves(int time_ms, int count, const int* ids);
// Last sampled value of curve id (0 .. 16); the pointer stays valid all run.
[[nodiscard]] const CurvePoint* motion_curve_value(int id);
// Four-point cubic through b (t = 0) and c (t = 1), t in 0 .. 1.
[[nodiscard]] float cubic_segment(float a, float b, float c, float d, float t);
