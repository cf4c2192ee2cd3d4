#!/bin/sh
# Builds the demo for a web page with Debian's emscripten into ./build-web:
# index.html, audio_worklet.js, favicon.png, xmasdemo.js and xmasdemo.wasm (the
# embedded data is inside the .wasm), each text and program file also precompressed
# (FILE.gz, and FILE.br with Debian's brotli) for scripts/serve_web.py to send as
# they are. The page gets the files' decoded sizes written in, so that its bar shows
# true progress. Installs the web's tools first (scripts/setup_web.sh; as root, once).
# Nothing is fetched at build or run time. Serve the folder and open the page:
#   ./scripts/serve_web.py            # then http://localhost:8000/
set -e
cd "$(dirname "$0")/.."
./scripts/setup_web.sh
# Debian's emscripten runs its JavaScript tools (the optimiser) with node, which
# finds the packaged modules only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S . -B build-web/cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web/cmake -j "${JOBS:-$(nproc)}" --target xmasdemo
cp build-web/cmake/xmasdemo.js build-web/cmake/xmasdemo.wasm platform/web/audio_worklet.js build-web/
cp packaging/icons/48x48/xmasdemo.png build-web/favicon.png
sizes=$(printf '"%s": %s, ' \
    xmasdemo.wasm "$(wc -c <build-web/xmasdemo.wasm)" xmasdemo.js "$(wc -c <build-web/xmasdemo.js)")
sed "s|^var fileSizes = {};  // BUILD: FILE SIZES|var fileSizes = { ${sizes%, } };|" \
    platform/web/index.html >build-web/index.html
grep -q '^var fileSizes = { "xmasdemo.wasm"' build-web/index.html \
    || { echo "build_web.sh: the page has no place for the file sizes" >&2; exit 1; }
# Precompressed copies of what compresses (the PNG does not), with the same time
# as their file, so that a server's Last-Modified and ETag agree for all three.
for file in index.html audio_worklet.js xmasdemo.js xmasdemo.wasm; do
    gzip -9 -n -c "build-web/$file" >"build-web/$file.gz"
    brotli -q 11 -f -o "build-web/$file.br" "build-web/$file"
    touch -r "build-web/$file" "build-web/$file.gz" "build-web/$file.br"
done
echo "build-web: xmasdemo.wasm $(wc -c <build-web/xmasdemo.wasm) bytes," \
     "$(wc -c <build-web/xmasdemo.wasm.gz) gzipped, $(wc -c <build-web/xmasdemo.wasm.br) with brotli"
