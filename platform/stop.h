// Stop requests from outside the program (SIGINT or SIGTERM; Ctrl-C or Ctrl-Break
// on a Windows console), for programs that end a long run cleanly when asked.
#pragma once

// The first stop request from outside (SIGINT or SIGTERM; Ctrl-C or Ctrl-Break
// on a Windows console) is recorded and calls on_stop, which must be safe in a
// signal handler and from another thread; a second one ends the process at once.
void platform_catch_stop_requests(void (*on_stop)());
// Null until a stop request came; then its name ("SIGINT", "SIGTERM", "Ctrl-C"...).
[[nodiscard]] const char* platform_stop_request();
