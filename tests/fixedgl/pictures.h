// Pictures drawn twice from one source (pictures.inc): once through the
// platform's OpenGL (namespace reference) and once through the fixed-function
// layer's own GL headers (namespace layer), so the same calls reach both.
#pragma once

struct Picture {
    const char* name;
    void (*draw)();  // draws into the current 640 x 480 context, leaving its state as it found it
    int outliers;    // pixels allowed to differ by more than two levels (edges decided either way)
};
inline constexpr int kPictureCount = 18;

namespace reference {
extern const Picture kPictures[kPictureCount];
}
namespace layer {
extern const Picture kPictures[kPictureCount];
}
