#!/bin/sh
# Installs Dovrelin into a staging folder and builds its Debian package, and
# checks both: every file in its place, the XScreenSaver link working, the
# installed files the ones the build made, the package holding the same tree
# with the libraries and fonts the program needs.
# usage: install_test.sh SOURCE_DIR BUILD_DIR
set -eu
source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
root=$work/root
expected="usr/bin/dovrelin
usr/libexec/xscreensaver/dovrelin
usr/share/applications/screensavers/dovrelin.desktop
usr/share/doc/dovrelin/dvhebrew.LICENSE
usr/share/icons/hicolor/32x32/apps/dovrelin.png
usr/share/man/man6/dovrelin.6.gz
usr/share/xscreensaver/config/dovrelin.xml"
installed=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed other files than expected:
$installed"

# XScreenSaver starts its hacks from libexec/xscreensaver; the link is relative
# so that it holds wherever the tree lands.
link=$root/usr/libexec/xscreensaver/dovrelin
[ -L "$link" ] || fail "libexec/xscreensaver/dovrelin is not a link"
case $(readlink "$link") in /*) fail "the libexec link is absolute: $(readlink "$link")" ;; esac
[ "$(readlink -f "$link")" = "$root/usr/bin/dovrelin" ] || fail "the libexec link leads to $(readlink -f "$link")"
"$link" --version | grep -q '^Dovrelin ' || fail "the installed program does not run"

cmp -s "$root/usr/share/xscreensaver/config/dovrelin.xml" "$build/dovrelin.xml" || fail "the settings file is not the built one"
gzip -dc "$root/usr/share/man/man6/dovrelin.6.gz" | cmp -s - "$build/dovrelin.6" || fail "the manual page is not the built one"

desktop=$root/usr/share/applications/screensavers/dovrelin.desktop
grep -qx '\[Desktop Entry\]' "$desktop" || fail "the desktop entry has no [Desktop Entry] group"
grep -qx 'Exec=dovrelin --root' "$desktop" || fail "the desktop entry does not run dovrelin --root"
grep -qx 'Categories=Screensaver;' "$desktop" || fail "the desktop entry is not in the Screensaver category"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing: run scripts/setup"
desktop-file-validate --no-hints "$desktop" || fail "desktop-file-validate rejects the desktop entry"

# The PNG is the program's own icon, pixel for pixel.
differing=$(compare -metric AE "$root/usr/share/icons/hicolor/32x32/apps/dovrelin.png" "$source/resources/dovrelin.ico" null: 2>&1) || true
[ "$differing" = 0 ] || fail "the PNG icon differs from resources/dovrelin.ico ($differing pixels)"

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
set -- "$work"/package/dovrelin_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no dovrelin_*.deb"
deb=$1
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort)
[ "$packaged" = "$expected" ] || fail "the package holds other files than cmake --install:
$packaged"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libsdl2-2.0-0 libfreetype6 libfontconfig1 libpng16-16 libgif7 fonts-liberation; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$need\( \|$\)" || fail "the package does not depend on $need: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = dovrelin ] || fail "the package is not named dovrelin"
