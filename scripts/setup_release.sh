#!/bin/sh
# Installs what making and checking the release packages needs on Debian 12 (run
# as root), beyond scripts/setup.sh and scripts/setup_windows.sh: Debian's package
# tools (dpkg-buildflags, dpkg-shlibdeps, lintian), Info-ZIP for the Windows zip
# and mmdebstrap for the install test in a minimal Debian system.
set -e
export DEBIAN_FRONTEND=noninteractive
packages="dpkg-dev lintian mmdebstrap debian-archive-keyring zip"
if ! dpkg -s $packages >/dev/null 2>&1; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $packages >/dev/null
fi
