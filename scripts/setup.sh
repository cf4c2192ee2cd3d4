#!/bin/sh
# Installs what building, testing and capturing need on Debian 12 (run as root):
# the native demo's packages (scripts/setup_demo.sh), then the tests': GoogleTest
# and Google Benchmark, clang with its runtime for the fuzzers, numpy and PIL for
# the picture tools; go-md2man makes the manual pages, desktop-file-utils and
# appstream check the menu entry and the AppStream file; libegl-dev and libgles-dev
# build the GL layer on OpenGL ES (fixedgl) and its headless tests; librsvg2-bin
# draws the SVG pictures when they are regenerated. The web page's tools come with
# scripts/build_web.sh (scripts/setup_web.sh). xvfb, openbox, twm, xdotool, x11-utils
# and x11-xserver-utils run the window's tests on a virtual X server.
set -e
cd "$(dirname "$0")/.."
./scripts/setup_demo.sh
export DEBIAN_FRONTEND=noninteractive
packages="libegl-dev libgles-dev libgtest-dev libbenchmark-dev clang libclang-rt-dev python3-numpy python3-pil
          librsvg2-bin desktop-file-utils appstream xvfb openbox twm xdotool x11-utils x11-xserver-utils"
if ! dpkg -s $packages >/dev/null 2>&1; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $packages >/dev/null
fi
# xmp and openmpt123: the reference players of bench/xmrender_vs_players.py.
dpkg -s xmp openmpt123 >/dev/null 2>&1 || { apt-get update -qq && apt-get install -y -qq --no-install-recommends xmp openmpt123 >/dev/null; }
