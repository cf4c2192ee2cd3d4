#!/bin/sh
# Configures and builds everything into ./build (Release with debug info).
#   --demo   the demo and its manual pages only, without the tests (what
#            scripts/run_demo.sh needs; scripts/setup_demo.sh's packages suffice)
set -e
cd "$(dirname "$0")/.."
tests=ON
[ "$1" = --demo ] && tests=OFF
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMASDEMO_TESTS=$tests >/dev/null
cmake --build build -j "$(nproc)"
