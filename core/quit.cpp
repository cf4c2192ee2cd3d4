// The quit flag: raised by Escape, closing the window or a failed loader step.
#include <atomic>
#include <cstdio>

#include "core/quit.h"

namespace {
// Raised on the main thread or by a signal handler interrupting it (a lock-free
// atomic is safe there); never cleared.
std::atomic<bool> quit_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);
bool failure = false;      // the run ends with a non-zero exit code
}

void request_quit() { quit_flag.store(true, std::memory_order_relaxed); }
bool quit_requested() { return quit_flag.load(std::memory_order_relaxed); }

void fail_run(const char* reason) {
    fprintf(stderr, "xmasdemo: %s\n", reason);
    failure = true;
    quit_flag = true;
}

bool run_failed() { return failure; }
