#!/bin/sh
# xmrender stopped in the middle of a render by SIGTERM, or by SIGINT sent to its
# process group as Ctrl-C at a terminal sends it: it says so in one line, exits
# with 1, removes its partial file and leaves an older OUT.wav as it was.
#   xmrender_interrupted.sh XMRENDER MODULE WORK
set -u
xmrender=$1
module=$2
work=$3
pid=
fail() { echo "SIG$sig: $*"; cat "$work/err.txt"; exit 1; }
# Nothing outlives the test, whatever happens.
trap '[ -n "$pid" ] && /bin/kill -s KILL -- "-$pid" 2>/dev/null' EXIT
for sig in TERM INT; do
    rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
    echo "an older render" >out.wav
    # Leads a process group of its own, as a job started at a terminal does. 3000 s
    # of sound take far longer to render than the wait below.
    python3 -c 'import os, sys; os.setpgid(0, 0); os.execv(sys.argv[1], sys.argv[1:])' \
        "$xmrender" "$module" out.wav --seconds 3000 >out.txt 2>err.txt &
    pid=$!
    # Once sound has reached the partial file the render is under way.
    n=0
    while [ ! -s "out.wav.$pid.part" ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
    [ -s "out.wav.$pid.part" ] || fail "no partial file out.wav.$pid.part appeared"
    if [ $sig = INT ]; then /bin/kill -s INT -- "-$pid"; else kill -TERM "$pid"; fi
    wait "$pid"
    code=$?
    pid=
    [ $code -eq 1 ] || fail "exit code $code, expected 1"
    last=$(tail -n 1 err.txt)
    [ "$last" = "xmrender: interrupted by SIG$sig: out.wav was not written" ] || fail "last line: $last"
    left=$(ls -A | tr '\n' ' ')
    [ "$left" = "err.txt out.txt out.wav " ] || fail "left behind: $left"
    [ "$(cat out.wav)" = "an older render" ] || fail "the older out.wav was changed"
    echo "SIG$sig: $last"
done
