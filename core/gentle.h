// The calmer way to watch: one switch, set once by the host before the loading
// phase, that the few flashing places of the show read to tone themselves down.
//
//   if (gentle_mode()) blend_with_last_frame();
#pragma once

void set_gentle_mode(bool on);       // before the loading phase; the default is off
[[nodiscard]] bool gentle_mode();    // true: draw the gentle version of the show
