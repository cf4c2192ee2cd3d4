#!/bin/sh
# Builds the demo for a web page with Debian's emscripten into ./build-web:
# index.html, audio_worklet.js, xmasdemo.js and xmasdemo.wasm (the embedded data is inside the
# .wasm). Nothing is fetched at build or run time. Serve the folder and open it:
#   python3 -m http.server -d build-web 8000   # then http://localhost:8000/
set -e
cd "$(dirname "$0")/.."
# Debian's emscripten runs its JavaScript tools (the optimiser) with node, which
# finds the packaged modules only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S . -B build-web/cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web/cmake -j "${JOBS:-$(nproc)}" --target xmasdemo
cp build-web/cmake/xmasdemo.js build-web/cmake/xmasdemo.wasm build-web/
cp platform/web/index.html platform/web/audio_worklet.js build-web/
echo "build-web: $(du -sh build-web/xmasdemo.wasm | cut -f1) wasm," \
     "$(gzip -9c build-web/xmasdemo.wasm | wc -c) bytes gzipped"
