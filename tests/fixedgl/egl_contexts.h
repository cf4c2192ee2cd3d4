// Two headless Mesa contexts on one surfaceless EGL display, each drawing into
// its own 640 x 480 pbuffer: a desktop OpenGL compatibility context (the real
// fixed-function pipeline, the reference picture) and an OpenGL ES 3.0 context
// (where the fixed-function layer draws). One is current at a time; switching
// leaves the other's objects and state intact.
//
//   if (!egl_make_current(EglApi::es3)) GTEST_SKIP();
//   ... draw through the layer ...; auto layer = egl_read_rgba();
#pragma once
#include <cstdint>
#include <vector>

enum class EglApi { desktop_gl, es3 };

// Makes the context of that API current (creating both on first use, once per
// process); false when this machine cannot make it.
[[nodiscard]] bool egl_make_current(EglApi api);
// Reads the current context's pbuffer as RGBA, top row first: 640 * 480 * 4 bytes.
[[nodiscard]] std::vector<uint8_t> egl_read_rgba();
