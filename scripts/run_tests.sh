#!/bin/sh
# Sets up, builds and runs every test and compares the demo drawn through the GL
# layer (scripts/build_fixedgl.sh) with the native one, and the web page
# (scripts/build_web.sh) in headless Chromium; then the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer (./build-asan), a short fuzzing
# run of the module loader and of the replay (clang's libFuzzer with both
# sanitizers, from the committed corpus and dictionary), the release check
# (scripts/test_release.sh) and the Windows cross build and its tests under Wine.
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}"
(cd build && ctest --output-on-failure -j "$(nproc)")

# The demo drawn through the GL layer on OpenGL ES 3.0 (build-fixedgl) against the
# same shots drawn by the platform's GL, two positions in every scene (about two
# minutes at 20 frames per second).
./scripts/build_fixedgl.sh
./scripts/compare_fixedgl.py build/xmasdemo build-fixedgl/xmasdemo --fps 20
# The loading phase's warm-ups cover the show: playback makes no shader program the
# loading phase did not (the whole show four times side by side, about three minutes).
./scripts/check_warm_ups.py build-fixedgl/xmasdemo

# The web page (build-web) in headless Chromium: its shots against the native ones,
# the loading bar and five positions from the first transmission to the second map
# (its dashed route and the map scrolled to whole pixels; about seven minutes), and the play position against the AudioContext clock and the sound
# handed to Web Audio against the native mixer's, then Escape
# ending the page; then the same in a page without Web Audio, where the show
# plays silently on the page clock; and a page without WebGL 2, which must say so.
./scripts/build_web.sh
/usr/bin/python3 tests/web/page_test.py shots build-web build/xmasdemo \
    L30,transmission_page_1+8,screenshot_panels+8,furniture_drop+16,rocket_launch+8,map_route_2+32
# The page drawn at 1280 x 960 (&render=1280x960) against the native shots of that
# size: the loading bar, the Earth behind the falling furniture and the second map
# with its route and the rocket, on a virtual clock of 20 frames a second (the page
# takes an animation frame a frame; about a minute and a half).
/usr/bin/python3 tests/web/page_test.py shots build-web build/xmasdemo \
    L30,rocket_launch+8,map_route_2+32 --size 1280x960 --fps 20
/usr/bin/python3 tests/web/page_test.py audio build-web build/xmrender
/usr/bin/python3 tests/web/page_test.py nowebgl build-web
# The page as a visitor meets it, through the project's server (about a minute).
/usr/bin/python3 tests/web/page_test.py visit build-web

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMASDEMO_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
(cd build-asan && ctest --output-on-failure -j "$(nproc)")

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMASDEMO_FUZZ=ON -DXMASDEMO_TESTS=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_xm_load fuzz_xm_replay
(cd build-fuzz && ctest --output-on-failure -R '^fuzz_xm_(load|replay)_smoke$')

# The Windows build, cross-compiled; then the release packages, made twice in two
# folders and compared, the Debian package installed, run and purged in a minimal
# Debian 12; then the Windows tests under Wine, with the programs of the release
# zip, against the Linux shots.
./scripts/setup_windows.sh
./scripts/build_windows.sh --tests
./scripts/test_release.sh
./scripts/test_windows.sh --zip dist/xmasdemo-*-windows-x64.zip
