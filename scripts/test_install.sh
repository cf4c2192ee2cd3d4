#!/bin/sh
# Installs the Debian package into a minimal Debian 12 that never built it (made
# with mmdebstrap, variant apt: only the essential packages and apt), and checks
# there that
#   - apt installs it with its dependencies, and no build package comes along;
#   - the installed /usr/games/xmasdemo --shots draws two positions headless, the
#     same pictures pixel for pixel as the build tree's program;
#   - xmrender --version runs from the search path;
#   - apt-get purge removes it, and none of its files is left.
# Packages the host has in apt's cache are linked into the new system's cache, and
# what it downloads is linked back, so repeated runs download nothing.
#   scripts/test_install.sh dist/xmasdemo_VERSION_amd64.deb build/xmasdemo
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
deb=$(realpath "$1")
reference_demo=$(realpath "$2")
work=$root/build-release/install-test
positions=3/40,16/10
shots="shot-3-40.png shot-16-10.png"
cache=/var/cache/apt/archives
rm -rf "$work"
mkdir -p "$work/shots"
started=$(date +%s)
stage() { echo "test_install: $1 after $(( $(date +%s) - started )) s"; }

"$reference_demo" --shots "$work/reference" --at $positions --name-seed 1 2>/dev/null
stage "reference shots from $reference_demo"

# The steps inside, run by mmdebstrap's customize hook (with /proc, /sys and /dev
# mounted in the new system); $1 is its root folder.
cat >"$work/inside.sh" <<EOF
#!/bin/sh
set -eu
new=\$1
in_new() { chroot "\$new" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LC_ALL=C.UTF-8 "\$@"; }
cp "$deb" "\$new/tmp/"
in_new apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$work/apt-install.log"
ln "\$new$cache"/*.deb "$cache"/ 2>/dev/null || true
build_packages=\$(in_new dpkg-query -W -f '\${Package}\n' | grep -E -- '-dev\$|^(gcc|g\+\+|cpp|cmake|make|binutils)(-[0-9]+)?\$' || true)
[ -z "\$build_packages" ] || { echo "build packages installed: \$build_packages"; exit 1; }
echo "installed: \$(in_new dpkg-query -W -f '\${Package} \${Version}' xmasdemo)," \
     "\$(in_new dpkg-query -W -f '\${db:Status-Abbrev}\n' | grep -c '^ii') packages in all"
in_new /usr/games/xmasdemo --shots /tmp/shots --at $positions --name-seed 1 2>"$work/shots.log"
cp "\$new"/tmp/shots/*.png "$work/shots/"
in_new xmrender --version | tee "$work/xmrender-version.txt"
in_new dpkg-query -L xmasdemo >"$work/package-files.txt"
in_new apt-get purge -y -q xmasdemo >"$work/apt-purge.log"
left=""
while read -r path; do
    [ -e "\$new\$path" ] || continue
    # A folder that another package also owns stays, as it should.
    if [ -d "\$new\$path" ] && in_new dpkg-query -S "\$path" >/dev/null 2>&1; then continue; fi
    left="\$left \$path"
done <"$work/package-files.txt"
[ -z "\$left" ] || { echo "left after the purge:\$left"; exit 1; }
in_new dpkg-query -W -f '\${db:Status-Abbrev}' xmasdemo 2>/dev/null | grep -q '^i\|^r\|^c' \
    && { echo "xmasdemo is still known to dpkg after the purge"; exit 1; }
echo "purged: none of the package's \$(wc -l <"$work/package-files.txt") paths is left"
EOF

# The host's package sources (a mirror or proxy of its own, perhaps).
sources=
for file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
    if [ -s "$file" ] && grep -q '^[^#]' "$file"; then sources=$file; break; fi
done

if ! mmdebstrap --variant=apt --quiet --skip=essential/unlink \
        --aptopt='Acquire::Check-Valid-Until "false"' \
        --setup-hook="mkdir -p \"\$1$cache\" && (ln $cache/*.deb \"\$1$cache/\" 2>/dev/null || true)" \
        --customize-hook="sh $work/inside.sh \"\$1\"" \
        bookworm "$work/root" $sources >"$work/mmdebstrap.log" 2>&1; then
    echo "test_install: FAILED; mmdebstrap and the steps inside said:"
    cat "$work/mmdebstrap.log"
    exit 1
fi
grep -v '^I:\|^debconf:' "$work/mmdebstrap.log" || true
stage "install, run, purge in a minimal Debian 12"
rm -rf "$work/root"
/usr/bin/python3 scripts/compare_shots.py "$work/reference" "$work/shots" $shots
echo "test_install: the installed program's shots equal the build tree's"
