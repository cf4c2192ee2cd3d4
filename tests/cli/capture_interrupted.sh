#!/bin/sh
# An interrupted capture says so, exits with an error and leaves only a file whose
# name says it is partial (playable, sound and picture) - never the finished name.
# SIGTERM goes to the demo alone; SIGINT to its whole process group, as Ctrl-C at a
# terminal does, which must not kill the encoder under the demo's feet.
#   capture_interrupted.sh DEMO WORK
set -u
demo=$1
work=$2
pid=
fail() { echo "SIG$sig: $*"; cat "$work/err.txt"; exit 1; }
# Nothing outlives the test, whatever happens.
trap '[ -n "$pid" ] && /bin/kill -s KILL -- "-$pid" 2>/dev/null' EXIT
for sig in TERM INT; do
    rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
    # The demo leads a process group of its own, as a job started at a terminal does.
    python3 -c 'import os, sys; os.setpgid(0, 0); os.execv(sys.argv[1], sys.argv[1:])' \
        "$demo" --capture show.mp4 2>err.txt &
    pid=$!
    # Once the encoder has written video the show is playing; let it run a little.
    n=0
    while [ ! -s show.partial-video.mp4 ] && [ $n -lt 900 ]; do sleep 0.1; n=$((n + 1)); done
    [ -s show.partial-video.mp4 ] || fail "no video was being encoded"
    sleep 2
    if [ $sig = INT ]; then /bin/kill -s INT -- "-$pid"; else kill -TERM "$pid"; fi
    wait "$pid"
    code=$?
    [ $code -eq 1 ] || fail "exit code $code, expected 1"
    last=$(tail -n 1 err.txt)
    case "$last" in
        "xmasdemo: capture interrupted by SIG$sig after "*" s of the show: show.mp4 was not written, the part rendered is in show.partial.mp4") ;;
        *) fail "last line: $last" ;;
    esac
    left=$(ls -A | tr '\n' ' ')
    [ "$left" = "err.txt show.partial.mp4 " ] || fail "left behind: $left"
    streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 show.partial.mp4 | sort | tr '\n' ' ')
    [ "$streams" = "audio video " ] || fail "streams of the partial file: $streams"
    echo "SIG$sig: $last"
done
