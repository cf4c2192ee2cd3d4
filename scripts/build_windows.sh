#!/bin/sh
# Cross-builds the Windows programs into ./build-windows: xmasdemo.exe (every
# asset linked in, no DLL beside it) and xmrender.exe. With --tests it also
# builds the test programs that scripts/test_windows.sh runs under Wine.
set -e
cd "$(dirname "$0")/.."
targets="xmasdemo xmrender"
if [ "$1" = "--tests" ]; then
    targets="$targets music_tests core_tests host_tests asset_tests platform_tests win32_platform_tests"
fi
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j "$(nproc)" --target $targets
