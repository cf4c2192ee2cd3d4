#!/bin/sh
# Installs what building and playing the native demo needs on Debian 12 (run as
# root), and nothing more: the compiler and CMake, SDL2, GL and GLU with Mesa's
# drivers (EGL for the headless runs), Xlib (where the window is under window
# managers without a full-screen state), libpng for the shots, go-md2man for the
# manual pages the build makes, and ffmpeg for the headless capture. The tests'
# packages are scripts/setup.sh's, the web page's scripts/setup_web.sh's.
set -e
export DEBIAN_FRONTEND=noninteractive
packages="cmake make g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl1 libegl-mesa0 libx11-dev
          libpng-dev go-md2man ffmpeg"
if ! dpkg -s $packages >/dev/null 2>&1; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $packages >/dev/null
fi
