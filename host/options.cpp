// Command-line parsing.
#include "host/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/output.h"
#include "version.h"

namespace {

// The adjacent literals join into one string, so each line of the text needs its own \n. The
// --help branch prints it with fputs, which does not interpret percent signs. The ranges and error
// messages further down repeat limits and forms given here, so change them together.
const char* usage_text =
    "usage: xmasdemo [--windowed | --fullscreen | --mode-switch] [--render-size WxH|native]\n"
    "                [--gentle] [--verbose]\n"
    "       xmasdemo --capture FILE.mp4 [--size WxH] [--gentle] [--fps N] [--name-seed N]\n"
    "       xmasdemo --shots DIR --at ORDER/ROW[,ORDER/ROW...] [--size WxH] [--gentle] [--fps N] [--name-seed N]\n"
    "       xmasdemo --bench [--windowed | --fullscreen] [--size WxH] [--render-size WxH|native] [--fps N]\n"
    "       xmasdemo --list-scenes [--gentle] [--fps N]\n"
    "\n"
    "With no option the demo asks whether to run full screen and plays in a window;\n"
    "Escape or closing the window ends it; Space pauses and resumes it; F11,\n"
    "Alt+Enter or F switch between the window and full screen. Without a sound\n"
    "device it plays silently, on time.\n"
    "\n"
    "PHOTOSENSITIVITY WARNING: this show has fast flashing patterns that can trigger\n"
    "seizures in people with photosensitive epilepsy: the ring tunnel, the sliding\n"
    "launcher, the rocket silo, the spinning ornaments and the streaming snowfields.\n"
    "A card says so before the show (5 s; a key or a click goes on). For a calmer\n"
    "show, below the flash threshold everywhere, run xmasdemo --gentle.\n"
    "\n"
    "  --windowed, --fullscreen  skip the question; full screen covers the display\n"
    "                   at its own resolution, without changing its mode\n"
    "  --mode-switch    full screen by switching the display to 640 x 480 (restored\n"
    "                   on every way out)\n"
    "  --gentle         the calmer show, without the card: an afterimage softens the\n"
    "                   ring tunnel, the sliding launcher, the rocket silo, the spinning\n"
    "                   ornaments and the streaming snowfields (and lightly the button\n"
    "                   press, the tower, Santa's walk and the closing scroll), so that\n"
    "                   nothing flashes more than three times a second over a quarter\n"
    "                   of a 10-degree field at any common viewing distance; with\n"
    "                   --capture it renders the calmer video\n"
    "  --capture FILE   render the whole show without a display to a video file\n"
    "                   (H.264 + AAC in MP4, through ffmpeg), with its sound\n"
    "  --shots DIR      write DIR/shot-ORDER-ROW.png for the first frame at or after\n"
    "                   each position given with --at, then stop; Ln (e.g. L5) names\n"
    "                   frame n of the loading phase\n"
    "  --at LIST        comma-separated positions for --shots\n"
    "  --bench          play the show without a display as fast as it renders and print\n"
    "                   each scene's frame count and mean, worst and 99.9th-percentile\n"
    "                   render time; with\n"
    "                   --windowed (or --fullscreen) in a real window, with real\n"
    "                   swaps, on the same virtual clock\n"
    "  --list-scenes    print the timeline, tab-separated: each scene's index, name,\n"
    "                   start (order/row, song position, seconds of song), layers,\n"
    "                   loader steps, curves and afterimage; before it the frame rate\n"
    "                   and the first playback frame of a capture (of the calmer\n"
    "                   show with --gentle: it has no warning card), and the warm-ups\n"
    "  --fps N          frame rate of headless runs (default 60). Scene changes follow\n"
    "                   the music at any rate, but in-scene animation counts whole\n"
    "                   milliseconds per frame, so a rate other than 60 shifts it\n"
    "                   against the music\n"
    "  --size WxH       pixels of the frames of --capture, --shots and --bench\n"
    "                   (default 640x480, at most 3840x2160), drawn at that size;\n"
    "                   the 4:3 picture fills the largest part that fits, centred,\n"
    "                   with black bars (1920x1080: the picture at 1440x1080)\n"
    "  --render-size WxH|native  draw the show at WxH and scale it to the window\n"
    "                   (the pictures and text kept sharp), or at the window's own\n"
    "                   size (native); by default 640x480 with software OpenGL\n"
    "                   drivers, which fill large pictures slowly, native otherwise\n"
    "  --name-seed N    fix the generated name, for repeatable captures\n"
    "  --sprite-buffer on|off  draw the largest soft sprites (the fireball halo's,\n"
    "                   the wall of fire's) at reduced resolution off screen (on)\n"
    "                   or all directly (off);\n"
    "                   by default on with software OpenGL drivers\n"
    "  --verbose        let the sound libraries print their own diagnostics (ALSA's\n"
    "                   complaints about missing cards, for example)\n"
    "  --help           this text\n"
    "  --version        print the name, version and source commit\n"
    "\n"
    "Headless runs need no display and no sound card, run on a virtual clock\n"
    "(each frame lasts exactly 1/fps s) and give the same pictures and sound every time.\n";

// long long: the seed range needs more than 32 bits, and long has only 32 on Windows.
bool parse_int(const char* text, long long lo, long long hi, long long* out) {
    // strtoll skips leading blanks and accepts a sign, and on overflow it returns the nearest long
    // long limit, which the range check in the callers' far narrower ranges then refuses.
    char* end = nullptr;
    const long long v = strtoll(text, &end, 10);
    // An empty text leaves end at its terminator and would pass as 0, hence the separate test of
    // the first character. A non-zero *end means trailing characters, so "60x" fails. *out is
    // written only on success, and callers can keep their old value otherwise.
    if (!*text || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Reads one item of the --at list, either ORDER/ROW or L followed by a frame number. The label
// keeps the text as typed. On failure the request may be partly filled, so the caller must drop
// it.
bool parse_shot(const std::string& item, ShotRequest* shot) {
    shot->label = item;
    long long a = 0, b = 0;
    // The leading letter decides the form, in either case: "L5" gives loading true and frame 5,
    // and position is left alone.
    if (!item.empty() && (item[0] == 'L' || item[0] == 'l')) {
        shot->loading = true;
        // A bare "L" hands parse_int an empty text and is refused there.
        if (!parse_int(item.c_str() + 1, 0, 1000000, &a)) return false;
        shot->frame = int(a);
        return true;
    }
    const size_t slash = item.find('/');
    // Without this test npos would reach substr: the first call would take the whole item and npos
    // + 1 would wrap to 0.
    if (slash == std::string::npos) return false;
    if (!parse_int(item.substr(0, slash).c_str(), 0, 255, &a)) return false;
    // Rows stop at 63 because an order spans 64 positions below; a larger row would run into the
    // next order.
    if (!parse_int(item.substr(slash + 1).c_str(), 0, 63, &b)) return false;
    shot->loading = false;
    // Order and row become one number that sorts in playing order: "5/32" gives 5 * 64 + 32 = 352.
    // The largest, 255/63, is 16383.
    shot->position = uint32_t(a * 64 + b);
    return true;
}

// "WxH": width from 64, height from 48, each at most max_frame_side and the pair within 3840 x 2160
// either way round; even sides (the video encoder's 4:2:0 needs them).
bool parse_size(const char* text, int* width, int* height) {
    // Splits at the first x, so a second one, as in "640x480x2", stays in the height text and
    // makes parse_int refuse it. The x must be lower case.
    const char* x = strchr(text, 'x');
    if (!x) return false;
    const std::string w(text, size_t(x - text));
    long long a = 0, b = 0;
    if (!parse_int(w.c_str(), 64, max_frame_side, &a) || !parse_int(x + 1, 48, max_frame_side, &b)) return false;
    // Testing the longer and the shorter side separately lets 2160x3840 pass as well as 3840x2160,
    // while 3000x3000 fails on its shorter side. Both outputs are set only after this line, so a
    // refused size changes neither.
    if (std::max(a, b) > 3840 || std::min(a, b) > 2160 || a % 2 || b % 2) return false;
    *width = int(a);
    *height = int(b);
    return true;
}

// Reports a usage error and returns false, so that parse_options can end with "return fail(...)".
// A null arg leaves out the colon and the value, which is how a missing option value is reported.
bool fail(const char* what, const char* arg, int* exit_code) {
    fprintf(stderr, "xmasdemo: %s%s%s\n(try --help)\n", what, arg ? ": " : "", arg ? arg : "");
    *exit_code = 2;
    return false;
}

}  // namespace

// Returns true when the show should go on, leaving *exit_code untouched. False means stop with
// *exit_code: 0 after --help or --version, 2 after an error. Arguments are applied from left to
// right, so a later one overrides an earlier one on the same field, and options may already be
// partly changed when false is returned.
bool parse_options(int argc, char** argv, DemoOptions* options, int* exit_code) {
    std::string at_list;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Fetches the word after the current option. It captures i by reference and advances it,
        // so the loop does not read the value again as an option. Call it once per option; it
        // returns null when the option is the last argument.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (!strcmp(a, "--version")) {
            printf("xmasdemo %s (%s)\n", build_version, build_commit);
            *exit_code = 0;
            return false;
        } else if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            printf("xmasdemo %s (%s)\n\n", build_version, build_commit);
            fputs(usage_text, stdout);
            // Both platform calls return null when there is nothing to tell, and otherwise a
            // phrase that is put into the sentence.
            if (const char* note = platform_headless_note()) printf("\nNote: %s.\n", note);
            if (const char* missing = platform_child_processes_missing())
                printf("--capture is not available in this build: %s.\n", missing);
            *exit_code = 0;
            return false;
        } else if (!strcmp(a, "--windowed")) {
            options->fullscreen = 0;
        } else if (!strcmp(a, "--fullscreen")) {
            options->fullscreen = 1;
        } else if (!strcmp(a, "--mode-switch")) {
            // Sets both fields, so --mode-switch works without --fullscreen beside it.
            options->fullscreen = 1;
            options->mode_switch = true;
        } else if (!strcmp(a, "--gentle")) {
            options->gentle = true;
        } else if (!strcmp(a, "--verbose")) {
            options->verbose = true;
        } else if (!strcmp(a, "--capture")) {
            const char* v = value(a);
            if (!v) return fail("--capture needs a file name", nullptr, exit_code);
            options->mode = RunMode::capture;
            options->output = v;
        } else if (!strcmp(a, "--shots")) {
            const char* v = value(a);
            if (!v) return fail("--shots needs a directory", nullptr, exit_code);
            options->mode = RunMode::shots;
            options->output = v;
        } else if (!strcmp(a, "--at")) {
            const char* v = value(a);
            if (!v) return fail("--at needs a list of positions", nullptr, exit_code);
            // The list is only kept here and parsed after the loop, so --at may stand before or
            // after --shots. A second --at replaces the first.
            at_list = v;
        } else if (!strcmp(a, "--bench")) {
            options->mode = RunMode::bench;
        } else if (!strcmp(a, "--list-scenes")) {
            options->mode = RunMode::list_scenes;
        } else if (!strcmp(a, "--fps")) {
            const char* v = value(a);
            long long n = 0;
            // v may be null here, and fail then prints the message alone. Zero is refused because
            // a headless frame lasts 1/fps seconds.
            if (!v || !parse_int(v, 1, 240, &n)) return fail("--fps needs a number from 1 to 240", v, exit_code);
            options->fps = int(n);
        } else if (!strcmp(a, "--name-seed")) {
            const char* v = value(a);
            long long n = 0;
            // The upper bound is the largest 32-bit unsigned value, so the cast below loses
            // nothing.
            if (!v || !parse_int(v, 0, 4294967295LL, &n)) return fail("--name-seed needs a number", v, exit_code);
            // A separate flag is needed because 0 is itself a valid seed.
            options->name_seed_set = true;
            options->name_seed = uint32_t(n);
        } else if (!strcmp(a, "--sprite-buffer")) {
            const char* v = value(a);
            if (!v || (strcmp(v, "on") && strcmp(v, "off"))) return fail("--sprite-buffer needs on or off", v, exit_code);
            // strcmp returns 0 on a match, and v can only be "on" or "off" by now: "on" gives 1,
            // "off" gives 0.
            options->sprite_buffer = strcmp(v, "on") ? 0 : 1;
        } else if (!strcmp(a, "--size") || !strcmp(a, "--render-size")) {
            // The two options share this branch; the character after the dashes tells them apart,
            // r for --render-size and s for --size.
            const bool render = a[2] == 'r';
            const char* v = value(a);
            int w = 0, h = 0;
            if (render && v && !strcmp(v, "native")) {
                // 0 by 0 stands for native. parse_size cannot yield it, since its smallest size is
                // 64x48.
                options->render_width = options->render_height = 0;
                continue;
            }
            if (!v || !parse_size(v, &w, &h))
                return fail(render ? "--render-size needs WxH (even sides, from 64x48 to 3840x2160) or native"
                                   : "--size needs WxH with even sides, from 64x48 to 3840x2160 (e.g. 1920x1080)",
                            v, exit_code);
            if (render) {
                options->render_width = w;
                options->render_height = h;
            } else {
                options->width = w;
                options->height = h;
                // Records that a size was given, since width and height alone would not show it to
                // the check after the loop.
                options->size_set = true;
            }
        } else {
            return fail("unknown option", a, exit_code);
        }
    }
    // Checked once all arguments are read, because the mode may come after --size. --render-size
    // is not restricted this way.
    if (options->size_set && options->mode != RunMode::capture && options->mode != RunMode::shots &&
        options->mode != RunMode::bench)
        return fail("--size is only for --capture, --shots and --bench (a window takes the size it is given)",
                    nullptr, exit_code);
    if (options->mode == RunMode::shots) {
        if (at_list.empty()) return fail("--shots needs --at", nullptr, exit_code);
        size_t start = 0;
        // The <= lets a trailing comma produce one last empty item, which parse_shot refuses: for
        // "3/0," start becomes 4, equal to the length.
        while (start <= at_list.size()) {
            // find returns npos after the last comma, and min turns that into the end of the list.
            // For "3/16,L5" the items end at 4 and 7; start then becomes 8, past the length of 7,
            // and the loop ends.
            const size_t comma = std::min(at_list.find(',', start), at_list.size());
            // Zeroed for each item, because parse_shot fills either frame or position, not both.
            ShotRequest shot{};
            if (!parse_shot(at_list.substr(start, comma - start), &shot))
                return fail("bad position (ORDER/ROW or Ln)", at_list.substr(start, comma - start).c_str(), exit_code);
            options->shots.push_back(shot);
            start = comma + 1;
        }
        // Puts the requests in playing order, loading frames first: "3/16,L5,1/0" becomes L5, 1/0,
        // 3/16. Frame and position are different scales, so they are compared only within their
        // own kind. Equal requests keep the order in which they were typed.
        std::stable_sort(options->shots.begin(), options->shots.end(), [](const ShotRequest& x, const ShotRequest& y) {
            if (x.loading != y.loading) return x.loading;
            return x.loading ? x.frame < y.frame : x.position < y.position;
        });
    } else if (!at_list.empty()) {
        return fail("--at is only for --shots", nullptr, exit_code);
    }
    return true;
}
