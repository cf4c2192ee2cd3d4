// A real headless OpenGL context for GL tests (Mesa through SDL's offscreen
// driver), 640 x 480, with helpers to read the picture back.
#pragma once
#include <cstdint>
#include <vector>

// Opens the context once per process (later calls reuse it); false when none can be made.
[[nodiscard]] bool gl_test_context();
// Reads the back buffer as RGBA, top row first: 640 * 480 * 4 bytes.
[[nodiscard]] std::vector<uint8_t> gl_read_rgba();
// The RGBA pixel at (x, y), y counted from the top.
struct Rgba { uint8_t r, g, b, a; };
[[nodiscard]] Rgba gl_pixel(int x, int y);
