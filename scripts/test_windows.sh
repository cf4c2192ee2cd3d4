#!/bin/sh
# Runs the Windows build under Wine: the platform-independent test programs
# (judged by their own result lines: a program Wine cannot start may still
# return 0), xmrender.exe against the Linux xmrender, the Win32 layer's own tests
# in a window, then xmasdemo.exe --shots in a window under a virtual X server,
# whose pictures must equal the Linux build's at the same positions.
# Needs scripts/build_windows.sh --tests and the Linux build in ./build. With
# --zip FILE the two programs are taken from the release zip, unpacked afresh,
# instead of from the build.
set -e
zip=
if [ "${1:-}" = "--zip" ]; then zip=$(realpath "$2"); fi
cd "$(dirname "$0")/.."
root=$(pwd)
win=$root/build-windows
programs=$win                          # where xmasdemo.exe and xmrender.exe run from
if [ -n "$zip" ]; then
    rm -rf "$win/release-zip" && mkdir -p "$win/release-zip"
    (cd "$win/release-zip" && cmake -E tar xf "$zip")
    programs=$(echo "$win"/release-zip/*/)
    programs=${programs%/}
    echo "test_windows: xmasdemo.exe and xmrender.exe from $2"
fi
export WINEPREFIX="$win/wineprefix"   # a prefix of our own, made on first use
export WINEDEBUG=-all
export WINEARCH=win64
unset DISPLAY                          # the first runs need no display
started=$(date +%s)
stage() { echo "test_windows: $1 after $(( $(date +%s) - started )) s"; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    # A crash must not open a dialog (it would wait for ever under X), and without
    # a window manager unmanaged windows are destroyed at once.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
    stage "fresh Wine prefix"
fi

failed=0
for test in music/music_tests core/core_tests tests/host_tests tests/asset_tests tests/platform_tests; do
    log="$win/$(basename "$test").log"
    wine "$win/$test.exe" >"$log" 2>&1 || true
    summary=$(grep -E '^\[  PASSED  \]|^\[  FAILED  \]' "$log" | head -n 1 || true)
    if grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
        echo "wine $(basename "$test").exe: $summary"
    else
        echo "wine $(basename "$test").exe: FAILED (${summary:-no result line}); log follows"
        cat "$log"
        failed=1
    fi
done
# The offline renderer: the same mixer built by another compiler against another C
# library must give the same samples.
"$root/build/xmrender" assets/music/soundtrack.xm "$root/build/xmrender-20s.wav" --seconds 20 >/dev/null 2>&1
rm -f "$programs/xmrender-20s.wav"
(cd "$programs" && wine xmrender.exe "$root/assets/music/soundtrack.xm" xmrender-20s.wav --seconds 20 >/dev/null 2>&1) || true
if cmp -s "$root/build/xmrender-20s.wav" "$programs/xmrender-20s.wav"; then
    echo "wine xmrender.exe: 20 s of the soundtrack, the same samples as the Linux build"
else
    echo "wine xmrender.exe: FAILED: its WAV differs from the Linux build's (or is missing)"
    failed=1
fi
# Both programs name their version and commit, as the Linux build does.
for program in xmasdemo xmrender; do
    line=$(cd "$programs" && wine $program.exe --version 2>/dev/null | tr -d '\r')
    if [ "$line" = "$("$root/build/$program" --version)" ]; then
        echo "wine $program.exe --version: $line"
    else
        echo "wine $program.exe --version: FAILED: printed [$line]"
        failed=1
    fi
done
wineserver -w   # the server started without a display must end before one with a display
stage "test programs"

# The Win32 layer in a window. ALSA's null device stands in for a sound card, so
# that the wave-out device opens (it keeps no real-time clock: only the looping
# and the byte count are checked).
mkdir -p "$win/alsa-null"
echo 'pcm.!default { type null }' >"$win/alsa-null/.asoundrc"
log="$win/win32_platform_tests.log"
(cd "$win" && HOME="$win/alsa-null" xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    wine tests/win32_platform_tests.exe >"$log" 2>&1) || true
if grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]\|^\[  SKIPPED \]' "$log"; then
    echo "wine win32_platform_tests.exe: $(grep '^\[  PASSED  \]' "$log")"
else
    echo "wine win32_platform_tests.exe: FAILED or skipped; log follows"
    grep -v '^ALSA lib' "$log"
    failed=1
fi
wineserver -w
stage "window tests"

# The same shots from both builds; the positions show the typed terminal page
# and the mail reader panel.
positions=3/40,16/10
rm -rf "$programs/shots" "$root/build/shots-for-windows"
"$root/build/xmasdemo" --shots "$root/build/shots-for-windows" --at $positions --name-seed 1 2>/dev/null
stage "Linux shots"
# Relative to the folder Wine starts in, which becomes the program's current folder.
(cd "$programs" && xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    wine xmasdemo.exe --windowed --shots shots --at $positions --name-seed 1 >shots.log 2>&1) || true
wineserver -w
stage "Windows shots"
if ! /usr/bin/python3 scripts/compare_shots.py "$root/build/shots-for-windows" "$programs/shots" \
        shot-3-40.png shot-16-10.png; then
    echo "Windows shots differ from the Linux shots; xmasdemo.exe said:"
    cat "$programs/shots.log"
    failed=1
fi
exit $failed
