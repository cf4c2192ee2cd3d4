#!/bin/sh
# Installs what the Windows cross build and its tests under Wine need on Debian 12
# (run as root): the mingw-w64 compiler (posix threads), Wine and a virtual X server.
set -e
export DEBIAN_FRONTEND=noninteractive
packages="g++-mingw-w64-x86-64-posix wine64 wine xvfb xauth python3-pil python3-numpy"
if ! dpkg -s $packages >/dev/null 2>&1; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $packages >/dev/null
fi
