#!/bin/sh
# Configures and builds the demo drawing through the GL layer on OpenGL ES 3.0
# (XMASDEMO_GL=fixedgl) into ./build-fixedgl: the program only, no tests.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-fixedgl -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMASDEMO_GL=fixedgl >/dev/null
cmake --build build-fixedgl -j "$(nproc)" --target xmasdemo
