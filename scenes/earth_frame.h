// Shared by the Earth scene files only: constants and the common frame set-up.
#pragma once

constexpr double earth_radius = 6378159.8091986;        // R, m: the planet for camera work
constexpr double year_phase = 0.49829907527190836;      // turns of the year at t = 0
constexpr double home_a = -69.0, home_b = 24.5;          // Lapland, 69 N 24.5 E, as (a, b) degrees

// Pushes the polygon, lighting, depth, viewport, transform, colour-buffer and texture
// groups, sets the 67.5-degree projection from R to 5R and clears to black. The
// caller pops the attributes.
void begin_earth_frame();
