#!/bin/sh
# Installs what building, testing and capturing need on Debian 12 (run as root);
# go-md2man makes the manual pages, desktop-file-utils and appstream check the
# menu entry and the AppStream file; libegl-dev and libgles-dev build the GL layer
# on OpenGL ES (fixedgl) and its headless tests; librsvg2-bin draws the SVG pictures
# when they are regenerated; emscripten builds the web page
# and chromium runs it headless in its tests; xvfb, openbox, twm, xdotool,
# x11-utils and x11-xserver-utils run the window's tests on a virtual X server.
set -e
export DEBIAN_FRONTEND=noninteractive
if ! dpkg -s cmake g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0 libegl-dev libgles-dev \
        libgtest-dev libbenchmark-dev libpng-dev ffmpeg clang libclang-rt-dev python3-numpy python3-pil librsvg2-bin \
        go-md2man desktop-file-utils appstream emscripten chromium \
        xvfb openbox twm xdotool x11-utils x11-xserver-utils libx11-dev >/dev/null 2>&1; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends \
        cmake make g++ pkg-config \
        libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl1 libegl-mesa0 libegl-dev libgles-dev \
        libgtest-dev libbenchmark-dev libpng-dev ffmpeg clang libclang-rt-dev python3-numpy python3-pil librsvg2-bin \
        go-md2man desktop-file-utils appstream emscripten chromium \
        xvfb openbox twm xdotool x11-utils x11-xserver-utils libx11-dev >/dev/null
fi
# xmp and openmpt123: the reference players of bench/xmrender_vs_players.py.
dpkg -s xmp openmpt123 >/dev/null 2>&1 || { apt-get update -qq && apt-get install -y -qq --no-install-recommends xmp openmpt123 >/dev/null; }
