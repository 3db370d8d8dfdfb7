#!/bin/sh
# Installs Dovrelin into a staging folder and builds its Debian package, and
# checks both: every file in its place, the XScreenSaver link working, the
# installed files the ones the build made, the files that start the idle
# watcher at login valid and naming it where it is installed, the package
# holding the same tree with the libraries and fonts the programs need, one
# version everywhere, and lintian finding no error and no warning.
# usage: install_test.sh SOURCE_DIR BUILD_DIR
set -eu
source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
root=$work/root
expected="etc/xdg/autostart/dovrelin-idle.desktop
usr/bin/dovrelin
usr/bin/dovrelin-idle
usr/lib/systemd/user/dovrelin-idle.service
usr/lib/systemd/user/graphical-session.target.wants/dovrelin-idle.service
usr/libexec/xscreensaver/dovrelin
usr/share/applications/invalid.dovrelin.Dovrelin.desktop
usr/share/applications/screensavers/dovrelin.desktop
usr/share/doc/dovrelin/changelog.gz
usr/share/doc/dovrelin/copyright
usr/share/doc/dovrelin/dvhebrew.LICENSE
usr/share/doc/dovrelin/screenshot.png
usr/share/icons/hicolor/128x128/apps/dovrelin.png
usr/share/icons/hicolor/16x16/apps/dovrelin.png
usr/share/icons/hicolor/256x256/apps/dovrelin.png
usr/share/icons/hicolor/32x32/apps/dovrelin.png
usr/share/icons/hicolor/48x48/apps/dovrelin.png
usr/share/icons/hicolor/64x64/apps/dovrelin.png
usr/share/man/man1/dovrelin-idle.1.gz
usr/share/man/man6/dovrelin.6.gz
usr/share/metainfo/invalid.dovrelin.Dovrelin.metainfo.xml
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
for tool in desktop-file-validate appstreamcli systemd-analyze lintian; do
  command -v $tool >/dev/null || fail "$tool is missing: run scripts/setup"
done
autostart=$root/etc/xdg/autostart/dovrelin-idle.desktop
launcher=$root/usr/share/applications/invalid.dovrelin.Dovrelin.desktop
for entry in "$desktop" "$autostart" "$launcher"; do
  desktop-file-validate --no-hints "$entry" || fail "desktop-file-validate rejects $entry"
done
grep -qx 'Exec=dovrelin-idle' "$autostart" || fail "the autostart entry does not run dovrelin-idle"
# One start per session: where systemd runs the session the unit starts the
# watcher and systemd's autostart generator skips the entry.
grep -qx 'X-systemd-skip=true' "$autostart" && grep -qx 'X-GNOME-HiddenUnderSystemd=true' "$autostart" ||
  fail "the autostart entry would start a second watcher where systemd runs the session"

# The user unit starts the watcher where it is installed; systemd takes the
# unit (checked here against the staged program).
unit=$root/usr/lib/systemd/user/dovrelin-idle.service
grep -qx 'ExecStart=/usr/bin/dovrelin-idle' "$unit" || fail "the user unit does not start /usr/bin/dovrelin-idle"
grep -qx 'WantedBy=graphical-session.target' "$unit" || fail "the user unit is not wanted by graphical-session.target"
mkdir -m 700 "$work/runtime"
sed "s|^ExecStart=/usr|ExecStart=$root/usr|" "$unit" >"$work/runtime/dovrelin-idle.service"
XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user --man=no verify "$work/runtime/dovrelin-idle.service" ||
  fail "systemd-analyze rejects the user unit"
wants=$root/usr/lib/systemd/user/graphical-session.target.wants/dovrelin-idle.service
[ -L "$wants" ] && [ "$(readlink "$wants")" = ../dovrelin-idle.service ] ||
  fail "the user unit is not enabled for graphical-session.target"

metainfo=$root/usr/share/metainfo/invalid.dovrelin.Dovrelin.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli rejects the metainfo file"; }
# An address under .invalid leads nowhere: the metainfo file names none.
! grep -q '\.invalid/' "$metainfo" || fail "the metainfo file names an address that leads nowhere"
# The software centres' catalogue takes the entry with its icon, 64 pixels or more.
appstreamcli compose --no-net --no-color --print-report=full --origin dovrelin --result-root "$work/catalogue" "$root" \
  >"$work/compose.log" 2>&1 || { cat "$work/compose.log" >&2; fail "appstreamcli compose failed"; }
if grep -E '^ *E: ' "$work/compose.log" >&2; then fail "appstreamcli compose finds the errors above"; fi
catalogue=$work/catalogue/usr/share/swcatalog
zcat "$catalogue/xml/dovrelin.xml.gz" | grep -q '<id>invalid.dovrelin.Dovrelin</id>' ||
  fail "the catalogue has no entry for Dovrelin"
zcat "$catalogue/xml/dovrelin.xml.gz" | grep -q '<icon type="cached" width="128" height="128">' &&
  [ -f "$catalogue/icons/dovrelin/128x128/invalid.dovrelin.Dovrelin.png" ] ||
  fail "the catalogue's entry has no icon of 128 pixels: $(cat "$work/compose.log")"

# One version, from CMakeLists.txt, everywhere it is shown.
version=$(sed -n 's/^project(Dovrelin VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
for shown in "$("$root/usr/bin/dovrelin" --version | head -n 1)" "$("$root/usr/bin/dovrelin-idle" --version)" \
  "$("$root/usr/bin/dovrelin-idle" --help | head -n 1)" "$(gzip -dc "$root/usr/share/man/man6/dovrelin.6.gz" | head -n 1)" \
  "$(gzip -dc "$root/usr/share/man/man1/dovrelin-idle.1.gz" | head -n 1)" \
  "$(gzip -dc "$root/usr/share/doc/dovrelin/changelog.gz" | head -n 1)" "$(grep '<release ' "$metainfo")"; do
  case $shown in *" $version"* | *"($version)"* | *"\"$version\""*) ;; *) fail "not version $version: $shown" ;; esac
done
grep -q "FILEVERSION @VERSION_COMMAS@" "$source/platform/win32/dovrelin.rc.in" &&
  grep -q 'project(DovrelinWindows VERSION ${DOVRELIN_VERSION}' "$source/platform/win32/CMakeLists.txt" ||
  fail "the Windows version block does not take the version from CMakeLists.txt"

# The icons are drawn at their sizes, and at 32 the PNG is the program's own icon, pixel for pixel.
for size in 16 32 48 64 128 256; do
  [ "$(identify -format '%m %wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/dovrelin.png")" = "PNG ${size}x$size" ] ||
    fail "the icon in ${size}x$size is not a PNG of that size"
done
# The screenshot is a picture of the program at work: more than a black screen with one colour on it.
[ "$(identify -format '%m %wx%h' "$root/usr/share/doc/dovrelin/screenshot.png")" = "PNG 640x480" ] &&
  [ "$(identify -format '%k' "$root/usr/share/doc/dovrelin/screenshot.png")" -gt 2 ] ||
  fail "the screenshot is not the program's picture of its screen"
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
for need in libsdl2-2.0-0 libfreetype6 libfontconfig1 libpng16-16 libgif7 libsystemd0 libwayland-client0 libxss1 \
  fonts-liberation; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$need\( \|$\)" || fail "the package does not depend on $need: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = dovrelin ] || fail "the package is not named dovrelin"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is not version $version"
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles | grep -qx /etc/xdg/autostart/dovrelin-idle.desktop ||
  fail "the autostart entry is not a conffile of the package"

# Fit for the archive: no error and no warning; and hardened and stripped,
# which lintian only mentions as information.
lintian --fail-on none --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian did not run"; }
# A debugging build (the sanitizers') is never packaged and is not fortified.
faults='^[EW]: |^I: [^ ]+ (hardening-|unstripped-)'
grep -q '^CMAKE_BUILD_TYPE:STRING=Debug$' "$build/CMakeCache.txt" &&
  faults='^[EW]: |^I: [^ ]+ (hardening-(no-relro|no-bindnow|no-stackprotector)|unstripped-)'
if grep -E "$faults" "$work/lintian.log" >&2; then
  fail "lintian finds the faults above in the package"
fi
