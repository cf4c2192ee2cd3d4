// Motion curves: recorded 2-D paths, one point per 100 ms, played back with a
// four-point cubic from the first frame a scene lists them.
#include "assets/assets.h"
#include "core/arena.h"
#include "core/curves.h"

#include <cmath>

namespace {
CurvePoint** curve_points = nullptr;     // [17] -> 500 points each (arena)
int* curve_started_at = nullptr;         // [17] time_ms of the first sampling, -1 before (arena)
CurvePoint curve_values[motion_curve_count];  // last sampled positions

constexpr float points_per_ms = 0.01f;
// The last complete four-point window starts at point 496.
constexpr int last_window = motion_curve_points - 4;
}  // namespace

int load_motion_curves() {
    curve_points = static_cast<CurvePoint**>(arena_alloc(motion_curve_count * int(sizeof(CurvePoint*))));
    curve_started_at = static_cast<int*>(arena_alloc(motion_curve_count * int(sizeof(int))));
    if (!curve_points || !curve_started_at) return 0;
    const CurveTable table = embedded_curves();
    for (int i = 0; i < motion_curve_count; ++i) {
        auto* points = static_cast<CurvePoint*>(arena_alloc(motion_curve_points * int(sizeof(CurvePoint))));
        if (!points) return 0;
        const int16_t* src = table.curves[i];
        for (int p = 0; p < motion_curve_points; ++p) points[p] = {float(src[2 * p]), float(src[2 * p + 1])};
        curve_points[i] = points;
        curve_started_at[i] = -1;
        curve_values[i] = {0.0f, 0.0f};
    }
    return 1;
}

float cubic_segment(float a, float b, float c, float d, float t) {
    const float h = (d - c) - (a - b);
    return b + (c - a) * t + (a - b - h) * t * t + h * t * t * t;
}

void sample_motion_curves(int time_ms, int count, const int* ids) {
    for (int k = 0; k < count; ++k) {
        const int id = ids[k];
        if (id < 0 || id >= motion_curve_count) continue;
        if (curve_started_at[id] == -1) curve_started_at[id] = time_ms;
        const float t = float(time_ms - curve_started_at[id]) * points_per_ms;
        int i = int(std::floor(t));
        float f = t - float(i);
        // Past the recorded table the curve holds its last window's end.
        if (i > last_window) {
            i = last_window;
            f = 1.0f;
        }
        const CurvePoint* p = curve_points[id] + i;
        curve_values[id].x = cubic_segment(p[0].x, p[1].x, p[2].x, p[3].x, f);
        curve_values[id].y = cubic_segment(p[0].y, p[1].y, p[2].y, p[3].y, f);
    }
}

const CurvePoint* motion_curve_value(int id) { return &curve_values[id]; }
