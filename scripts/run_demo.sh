#!/bin/sh
# Sets up, builds and runs the demo: in a window when a display exists,
# otherwise rendered headless to xmasdemo.mp4 (with its sound). Installs only what
# the native demo needs (scripts/setup_demo.sh): no test and no web package.
set -e
cd "$(dirname "$0")/.."
./scripts/setup_demo.sh
./scripts/build.sh --demo
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec ./build/xmasdemo "$@"
fi
echo "No display: rendering the show headless to $(pwd)/xmasdemo.mp4 (a few minutes)..."
./build/xmasdemo --capture xmasdemo.mp4 "$@"
echo "The demo is in $(pwd)/xmasdemo.mp4"
