#!/bin/sh
# Proves that two builds draw the default show alike: renders headless shots with
# both programs at the same positions and compares them pixel for pixel.
#
#   scripts/same_default_show.sh OLD/xmasdemo NEW/xmasdemo [POSITIONS]
#
# POSITIONS defaults to two terminal pages, the ring tunnel from its first frame to
# its last (36/32 .. 37/30) and the frame after it, and the other layers that the
# gentle show softens: the launcher, the ornaments and both snowfields. Exits 1 when
# any shot differs. Needs Debian's python3 with numpy and PIL.
set -e
[ $# -ge 2 ] || { sed -n '2,10p' "$0"; exit 2; }
old=$1 new=$2
at=${3:-3/40,16/10,35/0,36/32,36/40,36/56,37/10,37/30,38/4,52/40,55/20,59/30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$old" --shots "$work/old" --at "$at" --name-seed 1 >/dev/null
"$new" --shots "$work/new" --at "$at" --name-seed 1 >/dev/null
names=$(echo "$at" | tr ',/' ' -' | sed 's/\([^ ]*\)/shot-\1.png/g')
# shellcheck disable=SC2086
/usr/bin/python3 "$(dirname "$0")/compare_shots.py" "$work/old" "$work/new" $names
