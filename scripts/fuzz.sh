#!/bin/sh
# Fuzzes the module loader and the replay with libFuzzer (clang, ASan and UBSan), in ./build-fuzz.
#
#   ./scripts/fuzz.sh [MINUTES]   both targets for MINUTES (default 10) on every core
#   ./scripts/fuzz.sh --seeds     rewrites the seed modules from the project's own tools
#
# FUZZ_JOBS=N uses N worker processes instead of one per core. With two or more, the
# loader and the replay run side by side (the loader gets the odd one); with one, one
# after the other, half the time each. Every target starts from the seeds
# (tests/fuzz/corpus/seeds) and its committed corpus (tests/fuzz/corpus/TARGET) with the
# dictionary (tests/fuzz/xm.dict), inputs of at most 8 KiB and a 1 s timeout; what it
# finds is merged into its committed corpus, minimised (only inputs that reach coverage
# the seeds do not). Findings (crashes, sanitizer reports, leaks, timeouts, running out
# of memory) stay in build-fuzz/fuzz-run/TARGET/findings: each one is fixed and its
# input moved to tests/fuzz/regressions, which CTest replays (fuzz_regressions).
# Prints the executions, coverage edges, corpus size and findings of each target, and
# exits with 1 when there is a finding.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
FUZZ=$ROOT/tests/fuzz
SEEDS=$FUZZ/corpus/seeds
MAX_LEN=8192

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMASDEMO_FUZZ=ON -DXMASDEMO_TESTS=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null

if [ "$1" = "--seeds" ]; then
    cmake --build build-fuzz -j "$(nproc)" --target make_fuzz_seeds >/dev/null
    mkdir -p "$SEEDS"
    build-fuzz/music/make_fuzz_seeds "$SEEDS"
    /usr/bin/python3 tools/compose/compose.py --excerpt 3 "$SEEDS/soundtrack_excerpt.xm" >/dev/null
    ls -l "$SEEDS"
    exit 0
fi

MINUTES=${1:-10}
case "$MINUTES" in '' | *[!0-9]*) echo "usage: $0 [MINUTES] | --seeds" >&2; exit 2 ;; esac
[ "$MINUTES" -ge 1 ] || { echo "$0: MINUTES must be at least 1" >&2; exit 2; }
JOBS=${FUZZ_JOBS:-$(nproc)}
cmake --build build-fuzz -j "$(nproc)" --target fuzz_xm_load fuzz_xm_replay >/dev/null

RUN=$ROOT/build-fuzz/fuzz-run
# A small quarantine keeps use-after-free detection within an input and the fuzzer fast.
export ASAN_OPTIONS=quarantine_size_mb=16

# fuzz TARGET WORKERS SECONDS: one libFuzzer run in fork mode, which goes on after a finding.
fuzz() {
    dir=$RUN/$1
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/findings" "$FUZZ/corpus/$1"
    build-fuzz/music/$1 -fork="$2" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$3" -max_len=$MAX_LEN -timeout=1 -rss_limit_mb=2048 -dict="$FUZZ/xm.dict" \
        -artifact_prefix="$dir/findings/" "$dir/corpus" "$SEEDS" "$FUZZ/corpus/$1" >"$dir/log" 2>&1 || true
}

SECONDS_TOTAL=$((MINUTES * 60))
if [ "$JOBS" -ge 2 ]; then
    fuzz fuzz_xm_replay $((JOBS / 2)) $SECONDS_TOTAL &
    fuzz fuzz_xm_load $((JOBS - JOBS / 2)) $SECONDS_TOTAL
    wait
else
    fuzz fuzz_xm_load 1 $((SECONDS_TOTAL / 2))
    fuzz fuzz_xm_replay 1 $((SECONDS_TOTAL - SECONDS_TOTAL / 2))
fi

status=0
printf '%-16s %14s %8s %10s %8s %9s\n' target executions edges features files bytes
for t in fuzz_xm_load fuzz_xm_replay; do
    dir=$RUN/$t
    bin=build-fuzz/music/$t
    # Minimise: start from the seeds, keep each new input only for coverage they lack.
    rm -rf "$dir/min"
    mkdir "$dir/min"
    cp "$SEEDS"/* "$dir/min/"
    $bin -merge=1 -max_len=$MAX_LEN -timeout=1 -rss_limit_mb=2048 "$dir/min" "$FUZZ/corpus/$t" "$dir/corpus" \
        >"$dir/merge.log" 2>&1
    for s in "$SEEDS"/*; do rm -f "$dir/min/$(basename "$s")"; done
    rm -f "$FUZZ/corpus/$t"/*
    cp "$dir/min"/* "$FUZZ/corpus/$t/" 2>/dev/null || true
    # The fork-mode log counts every worker's executions on its lines "#N: cov: ...".
    execs=$(grep -o '^#[0-9]*:' "$dir/log" | tail -1 | tr -d '#:')
    $bin -runs=0 -max_len=$MAX_LEN "$SEEDS" "$FUZZ/corpus/$t" >"$dir/coverage.log" 2>&1
    cov=$(grep -o 'INITED cov: [0-9]* ft: [0-9]*' "$dir/coverage.log" | awk '{print $3, $5}')
    files=$(ls "$FUZZ/corpus/$t" | wc -l)
    bytes=$(cat "$FUZZ/corpus/$t"/* 2>/dev/null | wc -c)
    printf '%-16s %14s %8s %10s %8s %9s\n' $t "${execs:-0}" ${cov:-- -} "$files" "$bytes"
    # The fork-mode parent counts what its workers ran into; they leave the inputs in findings.
    counts=$(grep -o 'oom/timeout/crash: [0-9/]*' "$dir/log" | tail -1 | awk '{print $2}')
    found=$(ls "$dir/findings" | wc -l)
    if [ "$found" -gt 0 ] || [ "${counts:-0/0/0}" != 0/0/0 ]; then
        status=1
        echo "  out of memory/timeouts/crashes: ${counts:-?}; $found input(s) in $dir/findings:"
        ls "$dir/findings" | sed 's/^/    /'
    fi
done
[ $status -eq 0 ] && echo "no findings"
exit $status
