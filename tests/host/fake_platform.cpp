// Fake platform for host tests: no window, a scripted clock, a log of calls.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "tests/host/fakes.h"

namespace {
FakeScript script;
std::vector<std::string> log_lines;
int swaps = 0;
uint64_t counter_us = 0;
void (*quit_handler)() = nullptr;
bool virtual_clock = false;
}  // namespace

const FakeScript& fake_script() { return script; }

void fake_log(const std::string& line) { log_lines.push_back(line); }
int fake_swap_count() { return swaps; }

void platform_set_headless(bool) {}
bool platform_is_headless() { return false; }
bool platform_display_available() {
    fake_log("display");
    return !script.no_display;
}
MessageBoxResult platform_ask_yes_no(const char* text, const char* caption) {
    fake_log(std::string("ask ") + text + " | " + caption);
    return script.yes_no_fails ? MessageBoxResult::failed : MessageBoxResult::no;
}
MessageBoxResult platform_show_ok(const char* text, const char* caption) {
    fake_log(std::string("box ") + text + " | " + caption);
    return MessageBoxResult::ok;
}
bool platform_open_window(int width, int height, bool fullscreen, const char* title) {
    fake_log("open " + std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full " : " window ") +
             title);
    return true;
}
bool platform_is_fullscreen() { return false; }
double platform_refresh_rate() { return script.refresh_rate; }
void platform_swap_buffers() {
    ++swaps;
    if (!virtual_clock) counter_us += script.frame_us;
}
void platform_set_swap_interval(int) {}
void platform_close_window() { fake_log("close"); }
void* platform_gl_proc_address(const char*) { return nullptr; }
void platform_pump_events() {
    if (script.quit_on_swap >= 0 && swaps >= script.quit_on_swap && quit_handler) quit_handler();
}
void platform_set_quit_handler(void (*on_quit)()) { quit_handler = on_quit; }
uint64_t platform_counter() { return counter_us; }
uint64_t platform_counter_frequency() { return 1000000; }
void platform_sleep_ms(int ms) { counter_us += ms > 0 ? uint64_t(ms) * 1000 : 1; }
void platform_use_virtual_clock(uint64_t) { virtual_clock = true; }
bool platform_virtual_clock() { return virtual_clock; }
void platform_set_virtual_counter(uint64_t) {}
double platform_peak_resident_mb() { return 0.0; }
bool platform_start_thread(int (*)(void*), void*, const char*) { return false; }
void platform_read_frame(uint8_t* rgb, int width, int height) {
    std::fill(rgb, rgb + size_t(width) * height * 3, uint8_t(0));
}

HostRun run_host(const FakeScript& s, const ShowContent& show, std::vector<std::string> args) {
    int fds[2];
    HostRun run;
    if (pipe(fds) != 0) return run;
    FILE* errors = tmpfile();
    if (!errors) return run;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fileno(errors), 2);
        script = s;
        std::vector<char*> argv{const_cast<char*>("xmasdemo")};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int code = demo_main(int(argv.size()) - 1, argv.data(), show);
        std::string out;
        for (const std::string& line : log_lines) out += line + "\n";
        out += "exit " + std::to_string(code) + "\n";
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    rewind(errors);
    char line[1024];
    while (fgets(line, sizeof line, errors)) run.errors.emplace_back(line, strcspn(line, "\n"));
    fclose(errors);
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl - start);
        start = nl == std::string::npos ? text.size() : nl + 1;
        if (line.rfind("exit ", 0) == 0)
            run.exit_code = std::stoi(line.substr(5));
        else
            run.log.push_back(line);
    }
    return run;
}
