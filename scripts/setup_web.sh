#!/bin/sh
# Installs what building the web page and testing it need on Debian 12 (run as
# root; scripts/build_web.sh runs it): Debian's emscripten, brotli for the
# precompressed files, and chromium, which runs the page headless in its tests.
set -e
export DEBIAN_FRONTEND=noninteractive
packages="emscripten brotli chromium"
if ! dpkg -s $packages >/dev/null 2>&1; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $packages >/dev/null
fi
