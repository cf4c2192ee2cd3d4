// Program entry and conductor: start-up, the loading phase, timeline playback
// with frame pacing, and shutdown.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/gentle.h"
#include "core/random.h"
#include "host/capture.h"
#include "host/conducted.h"
#include "host/options.h"
#include "host/show.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "platform/stop.h"

namespace {

constexpr uint32_t mixing_rate = audio_output_rate;  // frames per second of the audio output
constexpr uint64_t virtual_ticks_per_second = 1000000000;  // virtual counter: nanoseconds
constexpr GLbitfield all_attrib_bits_gl11 = 0x000FFFFF;    // every attribute group of GL 1.1
constexpr int fade_frames = 64;
constexpr int pause_ms = 500;                      // between loading and playback
constexpr const char* window_title = "glimmer haven xmas demo 2003";
// Shown under the loading bar of the default show, which has flashing over large
// areas; the gentle show has none. The card after the loading phase says more.
constexpr const char* flash_warning[] = {
    "WARNING: this show has fast flashing patterns that can trigger",
    "seizures in photosensitive viewers. Calmer version: xmasdemo --gentle",
};
constexpr float flash_warning_top = 304.0f;     // screen units: 24 below the bar
constexpr float flash_warning_pitch = 12.0f;
constexpr int warning_card_ms = 5000;

DemoOptions options;        // parsed command line

// Frame timer: seconds per counter tick, the last mark, the last lap.
struct FrameTimer {
    double reciprocal = 0.0;
    uint64_t mark = 0;
    double last_lap = 0.0;
};
FrameTimer timer;

// Virtual clock of headless runs: frames presented so far and the audio frames
// that went with them.
struct VirtualRun {
    uint64_t frames = 0;
    uint64_t audio_frames = 0;
    bool music_playing = false;
    std::vector<int16_t> audio_buffer;
};
VirtualRun virtual_run;

// Render times per scene entry for --bench.
// cpu_ms: processor time of the whole process (driver threads included), which other
// programs on a busy machine do not inflate as they do the wall time.
struct SceneStats {
    int frames = 0;
    double total_ms = 0.0, worst_ms = 0.0, cpu_ms = 0.0;
    std::vector<float> frame_ms;   // every frame's render time, for the percentile
};

// The 99.9th percentile of a scene's frame times (nearest rank): a worst frame that
// is not a lone outlier. For scenes under 1000 frames it is the worst frame.
double percentile_999(std::vector<float> times) {
    if (times.empty()) return 0.0;
    const size_t rank = size_t(std::ceil(0.999 * double(times.size()))) - 1;
    std::nth_element(times.begin(), times.begin() + ptrdiff_t(rank), times.end());
    return times[rank];
}

int current_entry_index = 0;
double loading_ms = 0.0;  // wall time of the loading phase, fade included
int loading_programs = -1;  // shader programs the GL layer had made when loading ended

// Sound that never stops the show: without a device it plays silently on time and
// says so once, on stderr and under the loading bar; Space holds it.
constexpr const char* no_sound_notice = "no sound device: playing without sound";
constexpr float no_sound_notice_top = 340.0f;   // screen units, below the warning
bool silent_told = false;       // the silent show has been announced
bool pause_pressed = false;     // Space since the last look, from the platform's handler

int timer_start() {
    const uint64_t frequency = platform_counter_frequency();
    if (frequency == 0) return 0;
    timer.reciprocal = 1.0 / double(frequency);
    timer.mark = platform_counter();
    return 1;
}

double timer_elapsed() { return double(platform_counter() - timer.mark) * timer.reciprocal; }

void timer_lap() {
    const uint64_t now = platform_counter();
    timer.last_lap = double(now - timer.mark) * timer.reciprocal;
    timer.mark = now;
}

double timer_last_lap() { return timer.last_lap; }

bool headless() { return options.mode != RunMode::interactive; }
// --bench --windowed (or --fullscreen): the virtual clock of the benchmark, in a real window.
bool bench_in_window() { return options.mode == RunMode::bench && options.fullscreen >= 0; }
bool window_open = false;   // start-up failures close it, which restores a switched display mode

// Frames of the pause between loading and playback at fps frames a second.
int pause_frames(int fps) { return (pause_ms * fps + 500) / 1000; }
// Frames the warning card holds in a capture of the default show (5 s, then its black
// frame); the calmer show has none.
int warning_card_frames(bool gentle, int fps) { return gentle ? 0 : warning_card_ms * fps / 1000 + 1; }

// Headless runs: one presented frame lasts exactly 1/fps s of the virtual clock,
// and the audio device plays exactly the frames due in that time. The streaming
// step runs here, on the main thread, so the run is deterministic.
void advance_virtual_frame() {
    if (!headless()) return;
    ++virtual_run.frames;
    platform_set_virtual_counter(virtual_run.frames * virtual_ticks_per_second / uint64_t(options.fps));
    const uint64_t due = virtual_run.frames * mixing_rate / uint64_t(options.fps);
    const uint32_t count = uint32_t(due - virtual_run.audio_frames);
    virtual_run.audio_frames = due;
    virtual_run.audio_buffer.resize(size_t(count) * 2);
    audio_advance(count, virtual_run.audio_buffer.data());
    capture_audio(virtual_run.audio_buffer.data(), count);
    if (virtual_run.music_playing) player_stream_poll();
}

void present_frame() {
    platform_swap_buffers();
    advance_virtual_frame();
}

void pump_messages() { platform_pump_events(); }

void on_pause_key() { pause_pressed = true; }

// Once, when the sound is found missing: at start-up or when the device goes.
void tell_if_silent(bool at_start) {
    if (silent_told || !audio_silent()) return;
    silent_told = true;
    const char* why = audio_silent_reason();
    if (at_start)
        fprintf(stderr, "xmasdemo: %s%s%s%s\n", no_sound_notice, *why ? " (" : "", why, *why ? ")" : "");
    else
        fprintf(stderr, "xmasdemo: %s: the show goes on without sound\n", *why ? why : "the sound stopped");
}

// The last frame drawn, which a pause holds: what its layers were called with.
struct HeldFrame {
    const SceneEntry* entry = nullptr;   // null until the first playback frame
    int order = 0, row = 0, time_ms = 0;
    uint32_t random = 0;                 // the random sequence before its layers drew from it
};
HeldFrame held_frame;

bool place_frame_picture();
void finish_frame_picture();

// The held frame drawn again into a drawable that changed under the pause (a new
// size, the window traded for a full-screen one): its buffers start empty. Its
// layers get the same arguments with no time passed and the same random values
// (the static, the glare); the curves still hold the values they were sampled at.
// The sequence is left where it was, so the show resumes as it would have.
void redraw_held_frame() {
    const HeldFrame& h = held_frame;
    if (!h.entry || !place_frame_picture()) return;
    const uint32_t random_now = random_position();
    random_seed(h.random);
    clear_picture(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (uint32_t l = 0; l < h.entry->layer_count; ++l)
        h.entry->layers[l](h.order, h.row, int(h.entry->start), h.time_ms, 0);
    finish_frame_picture();
    platform_swap_buffers();
    random_seed(random_now);
}

// Space pressed: the sound stops on the frame heard and the picture keeps the last
// frame shown, until Space again or quit; the frame timer leaves the pause out.
void hold_while_paused() {
    if (!pause_pressed) return;
    pause_pressed = false;
    if (headless()) return;
    audio_pause(true);
    const uint64_t held_from = platform_counter();
    int width = 0, height = 0;
    platform_drawable_size(&width, &height);
    bool fullscreen = platform_is_fullscreen();
    while (!pause_pressed && !quit_requested()) {
        platform_sleep_ms(10);
        pump_messages();
        int w = 0, h = 0;
        platform_drawable_size(&w, &h);
        if (w == width && h == height && platform_is_fullscreen() == fullscreen) continue;
        width = w, height = h, fullscreen = platform_is_fullscreen();
        redraw_held_frame();
    }
    pause_pressed = false;
    audio_pause(false);
    timer.mark += platform_counter() - held_from;
}

bool ask_fullscreen() {
    // A box that cannot be shown at all (no display) is asked once more at most,
    // then taken as No.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const MessageBoxResult answer =
            platform_ask_yes_no("do you want fullscreen shenanigans ?", "glimmerhaven xmas demo 2003");
        if (answer == MessageBoxResult::yes) return true;
        if (answer == MessageBoxResult::no) return false;
    }
    return false;
}

int startup_failed(const char* what) {
    fprintf(stderr, "xmasdemo: start-up failed: %s\n", what);
    if (window_open) platform_close_window();
    window_open = false;
    return 1;
}

// The 4:3 picture's size in a width x height area (as the picture rectangle fits it).
void fitted_size(int width, int height, int* w, int* h) {
    *w = width, *h = height;
    if (int64_t(width) * screen_height > int64_t(height) * screen_width)
        *w = int((int64_t(height) * screen_width + screen_height / 2) / screen_height);
    else
        *h = int((int64_t(width) * screen_height + screen_width / 2) / screen_width);
}

// The size the show is drawn at for a drawable of width x height: --render-size when
// given (native: the drawable's own), else headless runs at their frame's size (drawn
// at that size, never scaled up), and windows on software rasterisers, which fill large
// pictures slowly, at 640 x 480 once the picture is larger; drivers of real GPUs at the
// drawable's size.
void render_size(int width, int height, int* w, int* h) {
    *w = width, *h = height;
    if (options.render_width > 0) {
        fitted_size(options.render_width, options.render_height, w, h);
    } else if (options.render_width < 0 && !headless()) {
        static const bool software = software_rasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        int pw = 0, ph = 0;
        fitted_size(width, height, &pw, &ph);
        if (software && (pw > screen_width || ph > screen_height)) *w = screen_width, *h = screen_height;
    }
}

int frame_drawable_width = 0, frame_drawable_height = 0;

// Fits this frame's picture to the drawable (its viewport, black bars), or to the
// target it is drawn into at another size; false while the drawable is empty (a
// minimised window), when the frame draws nothing.
bool place_frame_picture() {
    int width = 0, height = 0;
    platform_drawable_size(&width, &height);
    frame_drawable_width = width, frame_drawable_height = height;
    if (width <= 0 || height <= 0) return false;
    int w = 0, h = 0, pw = 0, ph = 0;
    render_size(width, height, &w, &h);
    fitted_size(width, height, &pw, &ph);
    if (!((w != width || h != height) && (w != pw || h != ph) && begin_render_target(w, h)))
        place_picture(width, height);
    match_picture_scale();
    return true;
}

// A frame drawn at another size is magnified into the drawable before it is read or shown.
void finish_frame_picture() {
    if (render_target_drawing()) present_render_target(frame_drawable_width, frame_drawable_height);
}

void draw_quad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// One loader step per frame behind a growing white bar, then a 64-frame fade.
void run_loading_phase(const LoaderTable& loader) {
    if (quit_requested()) return;
    uint32_t index = 0;
    bool done = loader.count == 0;
    float bar_width = 0.0f;
    const float width_step = loader.count ? float(screen_width) / float(loader.count) : float(screen_width);
    int fade = fade_frames;
    char text[80];
    for (int frame = 0; fade > 0; ++frame) {
        pump_messages();
        if (!done && loader.steps[index]() == 0) {
            char reason[64];
            snprintf(reason, sizeof reason, "loading step %d failed", int(index));
            fail_run(reason);
            snprintf(text, sizeof text, "whatafuck? init: %d", int(index));
            platform_show_ok(text, "FUCK");
        } else if (!done && index + 1 == loader.count) {
            run_warm_ups(loader);   // every step's content exists; the frame is cleared below
        }
        const bool visible = place_frame_picture();
        glPushAttrib(all_attrib_bits_gl11);
        glShadeModel(GL_FLAT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, screen_width, screen_height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (visible) clear_picture(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!done) {
            ++index;
            if (index >= loader.count) done = true;
            bar_width += width_step;
        }
        if (visible) {
            glColor4f(1, 1, 1, 1);
            draw_quad(0, 200, bar_width, 280);
            if (!gentle_mode() && !platform_warned_before_start())
                for (int i = 0; i < 2; ++i)
                    draw_loading_line(flash_warning_top + flash_warning_pitch * float(i), flash_warning[i]);
            if (silent_told) draw_loading_line(no_sound_notice_top, no_sound_notice);
        }
        glBlendFunc(GL_ONE, GL_SRC_ALPHA);
        glEnable(GL_BLEND);
        if (done) {
            // Scales what is already drawn by fade / 64.
            glColor4f(0, 0, 0, float(fade) / 64.0f);
            if (visible) draw_quad(0, 0, screen_width, screen_height);
            --fade;
        }
        glPopAttrib();
        finish_frame_picture();
        capture_loading_frame(frame);
        present_frame();
        if (quit_requested()) break;
    }
}

// The photosensitivity card of the default show, between the loading phase's fade and
// the pause: 5 s (a capture carries all of it), or in an interactive run until a key
// or a click; then one black frame, which the pause keeps. Song time starts after it.
void show_warning_card() {
    if (gentle_mode() || platform_warned_before_start()) return;
    if (options.mode != RunMode::interactive && options.mode != RunMode::capture) return;
    const uint64_t presses = platform_input_presses();
    const uint64_t start = platform_counter();
    const uint64_t length = platform_counter_frequency() * warning_card_ms / 1000;
    while (!quit_requested()) {
        pump_messages();
        const bool done = platform_input_presses() != presses || platform_counter() - start >= length;
        const bool visible = place_frame_picture();
        glPushAttrib(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);
        if (visible) clear_picture(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
        if (!done && visible) draw_flash_warning_card();
        finish_frame_picture();
        capture_card_frame();
        present_frame();
        if (done) break;
    }
    pause_pressed = false;   // Space that went on from the card holds nothing
}

void pause_before_playback() {
    if (!headless()) {
        platform_sleep_ms(pause_ms);
        return;
    }
    // The screen keeps its last (black) picture and the device is silent.
    for (int i = 0; i < pause_frames(options.fps); ++i) {
        capture_repeat_frame();
        advance_virtual_frame();
    }
}

// The whole capture's length in frames (0 when unknown) and the wall time it began.
uint64_t capture_total_frames = 0;
std::chrono::steady_clock::time_point capture_begin;

void report_progress(int order, int row, bool last) {
    const bool tty = platform_stderr_is_terminal();
    const double seconds = double(virtual_run.frames) / options.fps;
    static double next_report = 0.0;
    if (!last && seconds < next_report) return;
    next_report = seconds + (tty ? 1.0 : 15.0);
    // A capture also says how far it is and, from the pace so far, how long it has to go.
    char share[64] = "";
    if (capture_total_frames > 0 && virtual_run.frames > 0) {
        const double done = std::min(1.0, double(virtual_run.frames) / double(capture_total_frames));
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - capture_begin).count();
        const int left = int(spent * (1.0 - done) / done + 0.5);
        snprintf(share, sizeof share, ", %.0f %%, %d:%02d left", 100.0 * done, left / 60, left % 60);
    }
    fprintf(stderr, "%sxmasdemo: %.0f s of show rendered, order %d row %d%s%s", tty ? "\r" : "", seconds, order,
            row, share, tty && !last ? "" : "\n");
}

void print_bench(const std::vector<SceneStats>& stats, const SceneEntry* scenes, int entry_count) {
    printf("scene  start   frames  mean ms  worst ms  p99.9 ms  cpu ms  layers\n");
    double total = 0.0;
    int frames = 0;
    for (int i = 0; i < entry_count; ++i) {
        const SceneStats& s = stats[size_t(i)];
        if (s.frames == 0) continue;
        std::string names;
        for (uint32_t l = 0; l < scenes[i].layer_count; ++l)
            names += std::string(l ? ", " : "") + layer_name(scenes[i].layers[l]);
        printf("%5d  %2u/%-2u  %6d  %7.2f  %8.2f  %8.2f  %6.2f  %s\n", i, scenes[i].start / 64, scenes[i].start % 64,
               s.frames, s.total_ms / s.frames, s.worst_ms, percentile_999(s.frame_ms), s.cpu_ms / s.frames,
               names.c_str());
        total += s.total_ms;
        frames += s.frames;
    }
    if (frames) printf("all    %6d frames, mean %.2f ms (%.0f frames per second)\n", frames, total / frames,
                       1000.0 * frames / total);
    printf("loading phase %.0f ms\n", loading_ms);
    if (loading_programs >= 0)
        printf("shader programs %d after the loading phase, %d at the end\n", loading_programs,
               shader_program_count());
}

// --list-scenes: the timeline with the seconds of song at which each row starts.
int list_scenes(const ShowContent& show, int first_playback_frame) {
    std::vector<uint32_t> starts;
    for (const TimelineRow& row : show.timeline) starts.push_back(row.start);
    std::vector<double> seconds(starts.size(), -1.0);
    if (!music_position_seconds(starts.data(), int(starts.size()), seconds.data()))
        return startup_failed("cannot replay the music");
    return print_scene_list(show, options.fps, first_playback_frame, seconds.data());
}

// Plays the timeline until the end marker or quit. Returns normally in every case.
void run_playback(SceneEntry* scenes, int entry_count, double frame_period) {
    int time_ms = 0;
    int frame_ms = 0;
    SceneEntry* entry = scenes;
    current_entry_index = 0;
    std::vector<SceneStats> stats(static_cast<size_t>(entry_count));
    bool stop = false;
    while (!stop) {
        if (entry->layer_count == 0) break;
        const auto render_begin = std::chrono::steady_clock::now();
        const double cpu_begin = platform_process_cpu_seconds();
        pump_messages();
        hold_while_paused();
        tell_if_silent(false);
        music_frame_poll();
        const bool visible = place_frame_picture();
        if (visible) clear_picture(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // One read of the heard mark: two getters could straddle the streaming thread's
        // move to the next block and pair a new order with an old row (up to 63 rows off).
        int order = 0, row = 0;
        music_position(&order, &row);
        const uint32_t position = song_position(order, row);
        // At most one entry per frame: a jump over several starts catches up frame by frame.
        if (current_entry_index + 1 < entry_count && position >= entry[1].start) {
            ++entry;
            ++current_entry_index;
        }
        if (entry->curve_count > 0) sample_motion_curves(time_ms, entry->curve_count, entry->curve_ids);
        const uint32_t random_before = random_position();
        // A minimised window draws nothing; the show and its sound go on.
        for (uint32_t l = 0; visible && l < entry->layer_count; ++l)
            entry->layers[l](order, row, int(entry->start), time_ms, frame_ms);
        held_frame = {entry, order, row, time_ms, random_before};
        finish_frame_picture();
        capture_playback_frame(position);
        platform_swap_buffers();
        const double render_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - render_begin).count();
        SceneStats& s = stats[size_t(current_entry_index)];
        ++s.frames;
        s.total_ms += render_ms;
        s.cpu_ms += 1000.0 * (platform_process_cpu_seconds() - cpu_begin);
        if (render_ms > s.worst_ms) s.worst_ms = render_ms;
        s.frame_ms.push_back(float(render_ms));
        advance_virtual_frame();
        while (timer_elapsed() <= frame_period) platform_sleep_ms(0);
        timer_lap();
        frame_ms = int(timer_last_lap() * 1000.0);
        time_ms += frame_ms;
        if (headless()) report_progress(order, row, false);
        if (!capture_wants_more()) stop = true;
        if (quit_requested()) stop = true;
    }
    if (headless()) {
        int order = 0, row = 0;
        music_position(&order, &row);
        report_progress(order, row, true);
    }
    if (options.mode == RunMode::bench) print_bench(stats, scenes, entry_count);
}

}  // namespace

int demo_main(int argc, char** argv, const ShowContent& show) {
    int exit_code = 0;
    if (!parse_options(argc, argv, &options, &exit_code)) return exit_code;
    // What cannot work is refused before anything runs: no window, sound or rendering.
    if ((!headless() || bench_in_window()) && !platform_display_available()) {
        fprintf(stderr, "xmasdemo: no display: run with --capture FILE.mp4 to render the show to a video\n");
        return 1;
    }
    // The loading phase lasts one frame per step and 63 more of fading.
    const int loading_frames = int(show.loader_step_count) + fade_frames - 1;
    if (options.mode == RunMode::list_scenes)
        return list_scenes(show, loading_frames + warning_card_frames(options.gentle, options.fps) +
                                     pause_frames(options.fps));
    exit_code = capture_check(options, script_end_position(show), loading_frames);
    if (exit_code != 0) return exit_code;
    if (options.mode == RunMode::capture) {
        // Loading, card and pause, then the song up to its end, at fps frames a second.
        const uint32_t end = script_end_position(show);
        double end_seconds = -1.0;
        if (music_position_seconds(&end, 1, &end_seconds) && end_seconds > 0.0)
            capture_total_frames = uint64_t(loading_frames + warning_card_frames(options.gentle, options.fps) +
                                            pause_frames(options.fps)) +
                                   uint64_t(end_seconds * options.fps);
        capture_begin = std::chrono::steady_clock::now();
    }
    if (options.name_seed_set) set_fixed_calendar_seed(options.name_seed);
    set_gentle_mode(options.gentle);
    if (!gentle_mode() && (options.mode == RunMode::interactive || options.mode == RunMode::capture)) {
        // The card's lines but its last, which tells how to go on from the card.
        for (const char* const* line = flash_warning_lines(); line[0] && line[1]; ++line)
            printf("xmasdemo: %s\n", *line);
        fflush(stdout);   // before the progress lines on stderr, also into a pipe
    }
    if (headless()) {
        platform_set_headless(!bench_in_window());
        platform_use_virtual_clock(virtual_ticks_per_second);
        audio_use_virtual_clock(true);
    }

    // Start-up, in this order; any failure ends the program at once.
    const bool fullscreen = options.fullscreen >= 0 ? options.fullscreen == 1 : !headless() && ask_fullscreen();
    // Headless runs draw frames of the size asked for; a window (a windowed benchmark's too)
    // opens at the show's size.
    const bool windowless = headless() && !bench_in_window();
    const int window_width = windowless ? options.width : screen_width;
    const int window_height = windowless ? options.height : screen_height;
    platform_use_mode_switch(options.mode_switch);
    if (!platform_open_window(window_width, window_height, fullscreen, window_title))
        return startup_failed("no window or no OpenGL context");
    window_open = true;
    // SIGINT and SIGTERM end a shown run as Escape does (a capture catches them itself).
    if (!headless() || bench_in_window()) platform_catch_stop_requests(request_quit);
    platform_set_quit_handler(request_quit);
    platform_set_pause_handler(on_pause_key);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    double rate = headless() ? double(options.fps) : platform_refresh_rate();
    if (rate < 60.0) rate = 60.0;  // unknown, hardware default (0, 1) or slow displays
    const double frame_period = 1.0 / rate;
    if (!arena_start()) return startup_failed("cannot allocate the arena");
    LoaderTable* loader = build_loader_table(show);
    if (!loader) return startup_failed("cannot build the loader table");
    int entry_count = 0;
    SceneEntry* scenes = build_scene_table(show, &entry_count);
    if (!scenes || entry_count == 0) return startup_failed("cannot build the scene table");
    audio_set_verbose(options.verbose);
    if (!music_init()) return startup_failed("cannot start the music");
    tell_if_silent(true);
    if (!init_gl_helpers()) return startup_failed("cannot make the shared GL helpers");
    use_sprite_buffer(options.sprite_buffer);
    if (!capture_start(options)) return startup_failed("cannot start the capture");
    // The loading phase runs at the speed of the buffer swap: wait for vertical blank
    // where the driver offers it; headless runs never wait.
    platform_set_swap_interval(headless() ? 0 : 1);

    const auto loading_begin = std::chrono::steady_clock::now();
    run_loading_phase(*loader);
    loading_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loading_begin).count();
    loading_programs = shader_program_count();

    show_warning_card();
    pause_before_playback();
    music_start();
    virtual_run.music_playing = true;
    timer_start();
    if (!quit_requested()) run_playback(scenes, entry_count, frame_period);
    const bool complete = !quit_requested();  // ran to the end, or to the last requested shot

    // Shutdown, in this order.
    release_gl_helpers();
    music_shutdown();
    arena_release();
    platform_close_window();
    window_open = false;
    const bool captured = capture_finish(complete);
    if (options.mode == RunMode::bench) printf("peak resident memory %.0f MB\n", platform_peak_resident_mb());
    return run_failed() || !captured ? 1 : 0;
}
