#!/bin/sh
# Builds the release packages of the checked-out commit into dist/ (Debian 12, as
# root: it installs what it needs first):
#   xmasdemo_VERSION_amd64.deb                the Debian package (CPack, dpkg-shlibdeps)
#   xmasdemo-VERSION-linux-x86_64.tar.gz      the same files under one top folder
#   xmasdemo-VERSION-windows-x64.zip          the cross-built Windows programs
#   SHA256SUMS                                over the three
# then checks them: lintian (no error), desktop-file-validate and appstreamcli on
# the files as packaged, no build package among the dependencies, CRLF text in the
# zip. Everything is built afresh in build-release/ with the time of the last
# commit as SOURCE_DATE_EPOCH, so that two runs of the same commit, in any
# folders, give the same bytes: the package's archives are sorted by CPack, the
# two others are written by GNU tar and Info-ZIP from `cmake --install` with
# sorted names, that time and root as owner (zip has no owners), and gzip -n.
# A tree with uncommitted changes is refused (XMASDEMO_ALLOW_DIRTY=1 builds it
# anyway, named "-dirty" by --version).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/setup.sh
./scripts/setup_windows.sh
./scripts/setup_release.sh

version=$(sed -n 's/^project(xmasdemo VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt's project()" >&2; exit 1; }
if ! git diff --quiet HEAD -- 2>/dev/null && [ "${XMASDEMO_ALLOW_DIRTY:-0}" != 1 ]; then
    echo "release: tracked files differ from the last commit; commit them first" >&2
    exit 1
fi
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
umask 022
export TZ=UTC LC_ALL=C.UTF-8

deb=xmasdemo_${version}_amd64.deb
tgz=xmasdemo-${version}-linux-x86_64.tar.gz
zip=xmasdemo-${version}-windows-x64.zip
out=build-release
rm -rf "$out" dist
mkdir -p "$out" dist
started=$(date +%s)
stage() { echo "release: $1 after $(( $(date +%s) - started )) s"; }
options="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DXMASDEMO_TESTS=OFF -DXMASDEMO_REPRODUCIBLE=ON"
targets="--target xmasdemo xmrender"

# Linux: Debian's hardening flags; CMake reads no CPPFLAGS, so they join the others.
(
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    eval "$(dpkg-buildflags --export=sh)"
    export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
    cmake -S . -B "$out/linux" $options -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
    cmake --build "$out/linux" -j "$(nproc)" $targets release_documents
    cd "$out/linux" && cpack >cpack.log
)
cp "$out/linux/$deb" dist/
# The archive: the package's programs, pages, menu entry and icons under one top
# folder, with README, LICENSE and CREDITS.
top=${tgz%.tar.gz}
for component in runtime archive_docs; do
    cmake --install "$out/linux" --prefix "$out/tgz/$top" --component $component --strip >/dev/null
done
(cd "$out/tgz" && tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode=u+rw,go=rX --format=gnu -cf - "$top") | gzip -9n >"dist/$tgz"
stage "Linux packages"
# Windows: the cross build, zipped under one top folder.
(
    unset CFLAGS CXXFLAGS LDFLAGS CPPFLAGS
    cmake -S . -B "$out/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $options >/dev/null
    cmake --build "$out/windows" -j "$(nproc)" $targets
)
top=${zip%.zip}
cmake --install "$out/windows" --prefix "$out/zip/$top" --strip >/dev/null
(cd "$out/zip" && find "$top" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
    find "$top" -type f | sort | zip -X -D -9 -q -@ "$root/dist/$zip")
stage "Windows zip"

failed=0
problem() { echo "release: $*" >&2; failed=1; }

# The Debian package: lintian, its dependencies, and its desktop and AppStream files.
lintian --fail-on error --tag-display-limit 0 "dist/$deb" >"$out/lintian.txt" 2>&1 || problem "lintian reports errors"
grep -v 'running with root privileges' "$out/lintian.txt" | sed 's/^/lintian: /' || true
depends=$(dpkg-deb -f "dist/$deb" Depends)
echo "release: Depends: $depends"
echo "$depends" | tr ',|' '\n\n' | grep -E -- '-dev( |$)|^ *(gcc|g\+\+|cmake|make)( |$)' \
    && problem "a build package among the dependencies"
unpacked=$out/deb-contents
dpkg-deb -x "dist/$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || problem "desktop-file-validate fails"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml || problem "appstreamcli validate fails"
# The archive: the package's files under one top folder, with README, LICENSE, CREDITS.
tar -tzf "dist/$tgz" | sort >"$out/tgz-files.txt"
for file in games/xmasdemo bin/xmrender README LICENSE CREDITS share/man/man6/xmasdemo.6.gz; do
    grep -qx "xmasdemo-${version}-linux-x86_64/$file" "$out/tgz-files.txt" || problem "$tgz lacks $file"
done
# The zip: the two programs and three texts with CRLF line ends.
mkdir "$out/zip-contents"
(cd "$out/zip-contents" && cmake -E tar xf "$root/dist/$zip")
for file in xmasdemo.exe xmrender.exe README.txt LICENSE.txt CREDITS.txt; do
    [ -f "$out/zip-contents/xmasdemo-${version}-windows-x64/$file" ] || problem "$zip lacks $file"
done
for file in README.txt LICENSE.txt CREDITS.txt; do
    text=$out/zip-contents/xmasdemo-${version}-windows-x64/$file
    [ -f "$text" ] && [ "$(grep -c "$(printf '\r')\$" "$text")" = "$(wc -l <"$text")" ] \
        || problem "$file in $zip has lines without CRLF"
done

(cd dist && sha256sum "$deb" "$tgz" "$zip" >SHA256SUMS)
stage "checks"
cat dist/SHA256SUMS
exit $failed
