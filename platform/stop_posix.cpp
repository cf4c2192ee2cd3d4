// Stop requests on POSIX systems: SIGINT (Ctrl-C at a terminal) and SIGTERM.
#include "platform/stop.h"

#include <csignal>

namespace {

// The first SIGINT or SIGTERM is recorded and passed on; the handler then steps
// aside, so that a second one ends the process at once.
volatile std::sig_atomic_t stop_signal = 0;
void (*stop_callback)() = nullptr;

extern "C" void on_stop_signal(int signo) {
    stop_signal = signo;
    if (stop_callback) stop_callback();
    signal(signo, SIG_DFL);
}

}  // namespace

void platform_catch_stop_requests(void (*on_stop)()) {
    stop_callback = on_stop;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const char* platform_stop_request() {
    const int signo = stop_signal;
    if (signo == 0) return nullptr;
    return signo == SIGINT ? "SIGINT" : signo == SIGTERM ? "SIGTERM" : "a signal";
}
