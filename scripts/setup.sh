#!/bin/sh
# Installs what building, testing and capturing need on Debian 12 (run as root).
set -e
export DEBIAN_FRONTEND=noninteractive
if ! dpkg -s cmake g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0 \
        libgtest-dev libbenchmark-dev libpng-dev ffmpeg clang libclang-rt-dev python3-numpy python3-pil >/dev/null 2>&1; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends \
        cmake make g++ pkg-config \
        libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl1 libegl-mesa0 \
        libgtest-dev libbenchmark-dev libpng-dev ffmpeg clang libclang-rt-dev python3-numpy python3-pil >/dev/null
fi
