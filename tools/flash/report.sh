#!/bin/sh
# The flash report of the default show or of the calmer one, made from scratch: the
# timeline from --list-scenes, a capture of the whole show, then every check of
# flashes.py (each viewing geometry's rectangle and square, the broadcast quarter
# of the screen, both readings).
#
#   tools/flash/report.sh [XMASDEMO] [--gentle] [--lossless]
#
# XMASDEMO defaults to ./build/xmasdemo. --lossless captures through
# tools/flash/lossless/ffmpeg (RGB H.264 at qp 0: every frame equals what --shots
# writes) instead of the shared H.264 video. Writes flash-report[-gentle][-lossless].txt
# (summary and per-second table) into the current folder, prints the summary and
# exits as flashes.py does (0 passes, 1 fails, 2 error). Needs ffmpeg and Debian's
# /usr/bin/python3 with numpy; about 5 minutes of capture and 3 of analysis.
set -e
here=$(cd "$(dirname "$0")" && pwd)
demo=./build/xmasdemo
gentle="" lossless="" suffix=""
for arg in "$@"; do
  case "$arg" in
    --gentle) gentle=--gentle suffix="$suffix-gentle" ;;
    --lossless) lossless=1 suffix="$suffix-lossless" ;;
    -*) sed -n '2,15p' "$0"; exit 2 ;;
    *) demo=$arg ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$demo" --list-scenes $gentle > "$work/scenes.txt"
video="$work/show.mkv"
if [ -n "$lossless" ]; then
  PATH="$here/lossless:$PATH" "$demo" --capture "$video" $gentle --name-seed 1 > /dev/null
else
  "$demo" --capture "$video" $gentle --name-seed 1 > /dev/null
fi
status=0
/usr/bin/python3 "$here/flashes.py" "$video" --scenes "$work/scenes.txt" \
  --report "flash-report$suffix.txt" || status=$?
exit $status
