#!/bin/sh
# Runs ./scripts/run_demo.sh as a new user would, in a minimal Debian 12 made with
# mmdebstrap (variant apt: the essential packages and apt, no display, no sound),
# from the committed sources, and checks there that
#   - it installs no web and no test package (emscripten, node, chromium, brotli,
#     GoogleTest, clang ...);
#   - the demo builds and plays: headless, it renders the show to xmasdemo.mp4.
# Not part of the tests (it downloads and builds for some minutes). Packages the
# host has in apt's cache are linked into the new system's cache and back.
#   scripts/test_run_demo.sh [OPTIONS FOR THE DEMO]   (default --fps 10)
set -eu
# The build inside uses as many jobs as there are processors: four.
if [ -z "${TEST_RUN_DEMO_PINNED:-}" ]; then TEST_RUN_DEMO_PINNED=1 exec taskset -c 0-3 "$0" "$@"; fi
cd "$(dirname "$0")/.."
root=$(pwd)
work=$root/build-release/run-demo-test
cache=/var/cache/apt/archives
rm -rf "$work"
mkdir -p "$work"
git archive --format=tar HEAD >"$work/sources.tar"
options=${*:---fps 10}
cat >"$work/inside.sh" <<EOF2
#!/bin/sh
set -eu
new=\$1
in_new() { chroot "\$new" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=/tmp "\$@"; }
mkdir -p "\$new/root/xmasdemo"
tar -xf "$work/sources.tar" -C "\$new/root/xmasdemo"
before=\$(in_new dpkg-query -W -f '\${Package}\n' | sort)
started=\$(date +%s)
in_new sh -c "cd /root/xmasdemo && ./scripts/run_demo.sh $options" >"$work/run-demo.log" 2>&1 \
    || { tail -30 "$work/run-demo.log"; exit 1; }
echo "run_demo.sh: \$(( \$(date +%s) - started )) s"
ln "\$new$cache"/*.deb "$cache"/ 2>/dev/null || true
in_new dpkg-query -W -f '\${Package}\n' | sort >"$work/packages.txt"
echo "\$before" | comm -13 - "$work/packages.txt" >"$work/added.txt"
echo "installed \$(wc -l <"$work/added.txt") packages"
unwanted=\$(grep -E '^(emscripten|nodejs|node-.*|chromium.*|brotli|libgtest-dev|libbenchmark-dev|clang.*|python3-numpy)\$' "$work/added.txt" || true)
[ -z "\$unwanted" ] || { echo "web or test packages installed:" \$unwanted; exit 1; }
[ -s "\$new/root/xmasdemo/xmasdemo.mp4" ] || { echo "no xmasdemo.mp4"; tail -5 "$work/run-demo.log"; exit 1; }
echo "xmasdemo.mp4: \$(wc -c <"\$new/root/xmasdemo/xmasdemo.mp4") bytes"
tail -2 "$work/run-demo.log"
EOF2
sources=
for file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    if [ -s "$file" ] && grep -q '^[^#]' "$file"; then sources=$file; break; fi
done
if ! mmdebstrap --variant=apt --quiet --skip=essential/unlink \
        --aptopt='Acquire::Check-Valid-Until "false"' \
        --setup-hook="mkdir -p \"\$1$cache\" && (ln $cache/*.deb \"\$1$cache/\" 2>/dev/null || true)" \
        --customize-hook="sh $work/inside.sh \"\$1\"" \
        bookworm "$work/root" $sources >"$work/mmdebstrap.log" 2>&1; then
    echo "test_run_demo: FAILED; mmdebstrap and the steps inside said:"
    grep -v '^I:\|^debconf:' "$work/mmdebstrap.log"
    exit 1
fi
grep -v '^I:\|^debconf:' "$work/mmdebstrap.log" || true
rm -rf "$work/root"
