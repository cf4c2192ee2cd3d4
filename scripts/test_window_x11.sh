#!/bin/sh
# The demo's window on a virtual X server at 1920 x 1080, once under a window
# manager with a full-screen state (openbox) and once under one without (twm):
# the SDL layer's own tests in a window (the drawable through resizes and full
# screen), then the demo itself: full screen is a window covering the whole display with the display's mode
# unchanged (xrandr) and the show drawn across it (a screenshot), F11 goes back to
# a 640 x 480 window and F11 again to full screen, Escape ends the run with exit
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

# Waits up to 15 s for the show's green terminal near the middle of the screen.
wait_for_picture() {
    i=0
    while [ $i -lt 30 ]; do
        ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 "$work/shot.png" 2>/dev/null
        if /usr/bin/python3 - "$work/shot.png" <<'EOF'
import sys
from PIL import Image
r, g, b = Image.open(sys.argv[1]).convert("RGB").getpixel((1000, 700))  # off the pointer, inside the window and the picture
sys.exit(0 if g > 20 and g > 2 * r and g > 2 * b else 1)
EOF
        then
            [ -n "${SHOTS_DIR:-}" ] && cp "$work/shot.png" "$SHOTS_DIR/$wm$extra-$1.png"
            return 0
        fi
        sleep 0.5
        i=$((i + 1))
    done
    fail "$1: the middle of the screen never shows the show"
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
    wait_for_picture full-screen
    [ "$(mode)" = "$desktop" ] || fail "full screen changed the display mode to $(mode)"
    # The pointer moved onto the window: a window manager whose focus follows it gives the keys there.
    xdotool mousemove 0 0 sleep 0.2 mousemove 960 540 sleep 0.2 key F11
    case $(geometry) in 640x480+*) ;; *) sleep 1 ;; esac
    case $(geometry) in
        640x480+*) ;;
        *) fail "F11: the window is [$(geometry)], not 640x480" ;;
    esac
    wait_for_picture window
    xdotool mousemove 0 0 sleep 0.2 mousemove 960 540 sleep 0.2 key F11
    wait_for_geometry 1920x1080+0+0 "F11 again"
    [ "$(mode)" = "$desktop" ] || fail "full screen again changed the display mode to $(mode)"
    xdotool mousemove 0 0 sleep 0.2 mousemove 960 540 sleep 0.2 key Escape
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
    [ $run_failed -eq 0 ] && echo "test_window_x11 [$wm$extra]: full screen 1920x1080+0+0, F11 to the window and back, mode $desktop kept"
}

run openbox
run twm
run openbox --mode-switch
exit $failed
