#!/bin/sh
# Sets up, builds and runs every test; then the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer (./build-asan), a short fuzzing
# run of the module loader (clang's libFuzzer with both sanitizers), and the
# Windows cross build and its tests under Wine.
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}"
(cd build && ctest --output-on-failure -j "$(nproc)")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMASDEMO_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
# LeakSanitizer's stop-the-world tracer now and then crashes in the exit of a process
# that has the GL driver's threads ("Tracer caught signal 11"), a fault of the sanitizer
# runtime, not a leak. Tests that failed only that way run once more; any other failure
# stands.
log=build-asan/ctest.log
if ! (cd build-asan && ctest --output-on-failure -j "$(nproc)") >"$log" 2>&1; then
  cat "$log"
  failed=$(grep -c -E '\*\*\*(Failed|Exception|Timeout|Not Run)' "$log" || true)
  crashed=$(grep -c 'Tracer caught signal' "$log" || true)
  if [ "$failed" -eq 0 ] || [ "$failed" -ne "$crashed" ]; then exit 1; fi
  echo "run_tests: $failed test(s) failed only by the leak checker's tracer crash; running them again"
  (cd build-asan && ctest --output-on-failure --rerun-failed)
else
  cat "$log"
fi

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMASDEMO_FUZZ=ON -DXMASDEMO_TESTS=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_xm_load make_demo_xm
(cd build-fuzz && ctest --output-on-failure -R fuzz_xm_load_smoke)

# The Windows build, cross-compiled and tested under Wine against the Linux shots.
./scripts/setup_windows.sh
./scripts/build_windows.sh --tests
./scripts/test_windows.sh
