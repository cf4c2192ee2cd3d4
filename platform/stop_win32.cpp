// Stop requests on Windows: Ctrl-C and Ctrl-Break at the console.
#include "platform/stop.h"

#include <windows.h>

#include <atomic>

namespace {

// The first Ctrl-C or Ctrl-Break at the console is recorded and passed on (the
// handler runs on a thread of its own); a second one goes to the default handler,
// which ends the process.
std::atomic<int> stop_event{-1};
void (*stop_callback)() = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    int none = -1;
    if (!stop_event.compare_exchange_strong(none, int(event))) return FALSE;
    if (stop_callback) stop_callback();
    return TRUE;
}

}  // namespace

const char* platform_stop_request() {
    switch (stop_event.load()) {
    case -1: return nullptr;
    case CTRL_C_EVENT: return "Ctrl-C";
    case CTRL_BREAK_EVENT: return "Ctrl-Break";
    default: return "a console event";
    }
}

void platform_catch_stop_requests(void (*on_stop)()) {
    stop_callback = on_stop;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}
