// The quit flag and run failures: how any subsystem ends the run in order.
//
//   if (!entry) { fail_run("no GL entry point glActiveTextureARB"); return 0; }
//   while (!quit_requested()) ...
#pragma once

void request_quit();                        // raised by Escape, window close, a failed step or a signal
                                            // (safe in a signal handler); never cleared
[[nodiscard]] bool quit_requested();
// Ends the run in order with a non-zero exit code: prints "xmasdemo: <reason>" on
// stderr and raises the quit flag. For failures that have no message box of their own.
void fail_run(const char* reason);
[[nodiscard]] bool run_failed();            // fail_run was called
