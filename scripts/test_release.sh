#!/bin/sh
# The release check: scripts/release.sh here and again in a fresh clone of the same
# commit in another folder, which reuses nothing of the first run, must give the
# same bytes (their SHA256SUMS are compared); then the Debian package is installed,
# run and purged in a minimal Debian 12 (scripts/test_install.sh). Needs the Linux
# build in ./build for the reference shots. Release builds run at low priority.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
started=$(date +%s)
stage() { echo "test_release: $1 after $(( $(date +%s) - started )) s"; }

nice -n 10 ./scripts/release.sh
stage "first release run"
second=$(mktemp -d /tmp/xmasdemo-release-again.XXXXXX)
trap 'rm -rf "$second"' EXIT
git clone --quiet --no-hardlinks "$root" "$second/another-folder"
git -C "$second/another-folder" checkout --quiet --detach "$(git rev-parse HEAD)"
nice -n 10 "$second/another-folder/scripts/release.sh" >"$second/release.log" 2>&1 \
    || { cat "$second/release.log"; echo "test_release: the second release run failed"; exit 1; }
stage "second release run in $second/another-folder"
if cmp -s dist/SHA256SUMS "$second/another-folder/dist/SHA256SUMS"; then
    echo "test_release: two runs, the same packages:"
    sed 's/^/    /' dist/SHA256SUMS
else
    echo "test_release: FAILED: the two runs differ (first, then second):"
    diff dist/SHA256SUMS "$second/another-folder/dist/SHA256SUMS" || true
    exit 1
fi

./scripts/test_install.sh dist/xmasdemo_*_amd64.deb build/xmasdemo
stage "install test"
