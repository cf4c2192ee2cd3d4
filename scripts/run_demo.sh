#!/bin/sh
# Sets up, builds and runs the demo: in a window when a display exists,
# otherwise rendered headless to xmasdemo.mp4 (with its sound).
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    exec ./build/xmasdemo "$@"
fi
echo "No display: rendering the show headless to $(pwd)/xmasdemo.mp4 (a few minutes)..."
./build/xmasdemo --capture xmasdemo.mp4 "$@"
echo "The demo is in $(pwd)/xmasdemo.mp4"
