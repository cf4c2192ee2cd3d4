// The quit flag: raised by Escape, closing the window or a failed loader step.
#include <cstdio>

#include "core/quit.h"

namespace {
bool quit_flag = false;    // main thread only; never cleared
bool failure = false;      // the run ends with a non-zero exit code
}

void request_quit() { quit_flag = true; }
bool quit_requested() { return quit_flag; }

void fail_run(const char* reason) {
    fprintf(stderr, "xmasdemo: %s\n", reason);
    failure = true;
    quit_flag = true;
}

bool run_failed() { return failure; }
