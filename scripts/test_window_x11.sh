#!/bin/sh
# The demo's window on a virtual X server at 1920 x 1080, once under a window
# manager with a full-screen state (openbox) and once under one without (twm):
# the SDL layer's own tests in a window (the drawable through resizes and full
# screen), then the demo itself: full screen is a window covering the whole display with the display's mode
# unchanged (xrandr) and the show's 4:3 picture 1440 x 1080 in its middle between
# black bars (a screenshot), F11 goes back to a 640 x 480 window that the picture
# fills, and, paused with Space, F11 again to full screen with the held picture
# drawn there (a new drawable starts empty), Escape ends the run with exit
# code 0. Under openbox --mode-switch, on a display without a 640 x 480 mode, says
# so and takes the same full screen. Keys go through the XTEST extension, as a
# keyboard's do.
#   test_window_x11.sh XMASDEMO SDL_WINDOW_TESTS [DISPLAY_NUMBER]   (default: the first free from :78)
set -u
demo=$(realpath "$1")
window_tests=$(realpath "$2")
number=${3:-78}
if [ -z "${3:-}" ]; then
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
fi
for tool in Xvfb openbox twm xdotool xwininfo xrandr ffmpeg; do
    command -v $tool >/dev/null || { echo "test_window_x11: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
export DISPLAY=":$number"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}"
export SDL_AUDIODRIVER=dummy   # no sound card: the show's sound goes nowhere, on time
# In a sanitizer build: the window system's libraries keep allocations to the end (D-Bus,
# the GL driver's, unloaded before the exit-time leak check can name them), which are
# not this program's; the headless tests keep the leak check on the program's own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
server=
manager=
show=
failed=0

cleanup() {
    for pid in $show $manager $server; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    # A server that did not end cleanly leaves its lock, which would keep the number taken.
    [ -n "$server" ] && rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
    show= manager= server=
}
fail() { echo "test_window_x11 [$wm$extra]: FAILED: $1"; failed=1; run_failed=1; }

# The shown demo window's geometry, "WxH+X+Y" (absolute), or nothing.
geometry() {
    for id in $(xdotool search --onlyvisible --name '^glimmer haven xmas demo 2003$' 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | awk '
            /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
            /Width:/ {w=$NF} /Height:/ {h=$NF} /Map State: IsViewable/ {v=1}
            END {if (v) printf "%sx%s+%s+%s\n", w, h, x, y}'
    done | sort -t x -k1,1nr | head -n 1
}

# Waits up to 10 s for the window to have geometry $1.
wait_for_geometry() {
    i=0
    while [ "$(geometry)" != "$1" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    [ "$(geometry)" = "$1" ] || fail "$2: the window is [$(geometry)], not $1"
}

# Waits up to 15 s for the show's green terminal on the screen: with $2 = full, the
# 4:3 picture 1440 x 1080 at x = 240 of the 1920 x 1080 display, the bars either side
# black; with $2 = the window's geometry WxH+X+Y, the picture filling the window.
# The terminal's backdrop is green in every pixel, so an edge of the picture is a
# line of green pixels.
wait_for_picture() {
    i=0
    while [ $i -lt 30 ]; do
        ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$work/shot.png" 2>/dev/null
        if /usr/bin/python3 - "$work/shot.png" "$2" 2>"$work/picture.txt" <<'EOF'
import re
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int)
def green(pixels):  # the share of green pixels, as the terminal's are
    r, g, b = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    return float(((g > 8) & (g > 2 * r) & (g > 2 * b)).mean())
if green(a[700, 1000]) < 1:  # off the pointer, inside the window and the picture
    sys.exit("the middle of the screen does not show the show")
if sys.argv[2] == "full":
    x, y, w, h = 240, 0, 1440, 1080
    for name, bar in (("left", a[:, :x]), ("right", a[:, x + w:])):
        if bar.max() > 0:
            sys.exit("the %s bar is not black: %d pixels lit" % (name, int((bar.max(axis=2) > 0).sum())))
else:
    w, h, x, y = map(int, re.findall(r"\d+", sys.argv[2]))
edges = {"left": a[y:y + h, x], "right": a[y:y + h, x + w - 1], "top": a[y, x:x + w], "bottom": a[y + h - 1, x:x + w]}
short = ["%s %.2f" % (name, green(e)) for name, e in edges.items() if green(e) < 0.9]
if short:
    sys.exit("the picture %dx%d+%d+%d does not reach its edges (share of green pixels: %s)"
             % (w, h, x, y, ", ".join(short)))
EOF
        then
            [ -n "${SHOTS_DIR:-}" ] && cp "$work/shot.png" "$SHOTS_DIR/$wm$extra-$1.png"
            return 0
        fi
        sleep 0.5
        i=$((i + 1))
    done
    [ -n "${SHOTS_DIR:-}" ] && cp "$work/shot.png" "$SHOTS_DIR/$wm$extra-$1-failed.png"
    fail "$1: $(cat "$work/picture.txt")"
}

mode() { xrandr 2>/dev/null | awk '/\*/ {print $1}'; }

run() {   # run WM [extra option]
    wm=$1
    extra=${2:+ $2}
    run_failed=0
    Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    server=$!
    i=0
    while ! xrandr >/dev/null 2>&1 && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    $wm >"$work/wm.log" 2>&1 &
    manager=$!
    sleep 1
    desktop=$(mode)
    [ "$desktop" = 1920x1080 ] || fail "the virtual display runs at [$desktop]"
    if [ -z "$extra" ]; then
        if "$window_tests" >"$work/window_tests.log" 2>&1; then
            echo "test_window_x11 [$wm]: sdl_window_tests: $(grep '^\[  PASSED  \]' "$work/window_tests.log")"
        else
            fail "sdl_window_tests; its log follows"
            cat "$work/window_tests.log"
        fi
    fi
    "$demo" ${2:---fullscreen} --gentle >"$work/demo.out" 2>"$work/demo.err" &
    show=$!
    wait_for_geometry 1920x1080+0+0 "full screen"
    wait_for_picture full-screen full
    [ "$(mode)" = "$desktop" ] || fail "full screen changed the display mode to $(mode)"
    # The pointer moved onto the window: a window manager whose focus follows it gives the keys there.
    xdotool mousemove 0 0 sleep 0.2 mousemove 960 540 sleep 0.2 key F11
    case $(geometry) in 640x480+*) ;; *) sleep 1 ;; esac
    case $(geometry) in
        640x480+*) ;;
        *) fail "F11: the window is [$(geometry)], not 640x480" ;;
    esac
    wait_for_picture window "$(geometry)"
    # Paused, then full screen again: the held frame is drawn again in the new drawable.
    xdotool mousemove 0 0 sleep 0.2 mousemove 960 540 sleep 0.2 key space sleep 0.3 key F11
    wait_for_geometry 1920x1080+0+0 "F11 again, paused"
    [ "$(mode)" = "$desktop" ] || fail "full screen again changed the display mode to $(mode)"
    wait_for_picture full-screen-paused full
    xdotool mousemove 0 0 sleep 0.2 mousemove 960 540 sleep 0.2 key space sleep 0.3 key Escape
    i=0
    while kill -0 "$show" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    if kill -0 "$show" 2>/dev/null; then
        fail "Escape did not end the run"
    else
        wait "$show"
        code=$?
        [ $code -eq 0 ] || fail "the run ended with exit code $code"
    fi
    show=
    if [ -n "$extra" ] && ! grep -q "the display has no 640 x 480 mode: full screen at its own resolution instead" \
            "$work/demo.err"; then
        fail "$2 on a display without that mode did not say so"
    fi
    [ $run_failed -eq 0 ] || { echo "the demo said:"; cat "$work/demo.err"; }
    cleanup
    [ $run_failed -eq 0 ] && echo "test_window_x11 [$wm$extra]: full screen 1920x1080+0+0 with the picture" \
        "1440x1080+240+0 between black bars, F11 to the window filled by the picture, paused and F11 back" \
        "to the picture held, mode $desktop kept"
}

run openbox
run twm
run openbox --mode-switch
exit $failed
