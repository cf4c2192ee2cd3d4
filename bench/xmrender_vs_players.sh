#!/bin/bash
# Times the whole xmrender process against Debian's XM players rendering the same modules
# to 16-bit stereo 44.1 kHz WAV files, side by side in one run, and prints each player's
# time divided by xmrender's (above 1: xmrender is faster; the target is at least 1.5
# against xmp). A player that is not installed is skipped.
#
#   bench/xmrender_vs_players.sh [BUILD_DIR] [MORE.xm ...]
#
# Modules: the soundtrack, the synthetic demo piece at 4, 8 and 12 channels (written by
# BUILD_DIR/music/make_demo_xm) and any given. Every module is rendered RUNS times (default
# 7) by each tool in turn; the shortest wall time of each tool counts, which keeps out most
# of the noise of a shared machine. Peers run as black boxes:
#   xmp -q --nocmd -f 44100 -b 16 -i linear -o OUT.wav
#   openmpt123 -q --batch --samplerate 44100 --no-float --force -o OUT.wav
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
runs=${RUNS:-7}
xmrender=$build/xmrender
make_demo=$build/music/make_demo_xm
if [ ! -x "$xmrender" ] || [ ! -x "$make_demo" ]; then
    echo "build xmrender and make_demo_xm first (cmake --build $build)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

modules=("$root/assets/music/soundtrack.xm")
for channels in 4 8 12; do
    "$make_demo" "$work/demo$channels.xm" "$channels"
    modules+=("$work/demo$channels.xm")
done
modules+=("$@")

peers=()
command -v xmp >/dev/null && peers+=(xmp) || echo "xmp is not installed: skipped (apt-get install xmp)"
command -v openmpt123 >/dev/null && peers+=(openmpt123) || echo "openmpt123 is not installed: skipped"

render() {   # tool module out.wav
    case $1 in
        xmrender) "$xmrender" "$2" "$3" >/dev/null ;;
        xmp) xmp -q --nocmd -f 44100 -b 16 -i linear -o "$3" "$2" >/dev/null 2>&1 ;;
        openmpt123) openmpt123 -q --batch --samplerate 44100 --no-float --force -o "$3" "$2" >/dev/null 2>&1 ;;
    esac
}

# Prints the best wall time in microseconds of each tool, in the order given.
best_times() {   # module tool...
    local module=$1 tool run start end
    shift
    declare -A best
    for ((run = 0; run < runs; run++)); do
        for tool in "$@"; do
            start=${EPOCHREALTIME/[.,]/}
            render "$tool" "$module" "$work/$tool.wav"
            end=${EPOCHREALTIME/[.,]/}
            if [ -z "${best[$tool]:-}" ] || [ $((end - start)) -lt "${best[$tool]}" ]; then
                best[$tool]=$((end - start))
            fi
        done
    done
    for tool in "$@"; do echo "${best[$tool]}"; done
}

printf "%-16s %8s %11s" module "audio s" "xmrender s"
for peer in "${peers[@]}"; do printf " %11s %7s" "$peer s" ratio; done
printf "\n"
for module in "${modules[@]}"; do
    times=($(best_times "$module" xmrender "${peers[@]}"))
    wav_bytes=$(stat -c %s "$work/xmrender.wav")
    echo "$(basename "$module") $wav_bytes ${times[*]}" | awk '{
        printf "%-16s %8.1f %11.3f", $1, ($2 - 44) / 176400, $3 / 1e6
        for (i = 4; i <= NF; i++) printf " %11.3f %6.2fx", $i / 1e6, $i / $3
        printf "\n"
    }'
done
