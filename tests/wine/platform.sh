#!/bin/sh
# The platform on Windows, under Wine, in a prefix of the test's own: the
# saver's pictures held byte for byte against the Linux build's, and
# KERNEL's folders and files.
#   platform.sh SCENE KERNEL_TEST LINUX_SCENE
# SCENE and LINUX_SCENE are tests/wine/scene.cpp built for Windows and for
# Linux. Exit code 0: every case held; 1: a case failed; 77: Wine cannot run.
set -u
scene=$1 kernel_test=$2 linux_scene=$3

needs="cmp fc-match"
. "$(dirname "$0")/wine_prefix.sh"

if [ ! -x "$linux_scene" ]; then
  fail "no Linux build of the scene at $linux_scene: build the Linux tree first (scripts/test does)"
  exit 1
fi

# A Windows with neither Arial nor Liberation: Wine lists the host's fonts
# among the system's unless fontconfig shows it none, so it is shown none.
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$work/fontconfig</cachedir></fontconfig>
EOF
export FONTCONFIG_FILE="$work/fonts.conf"
echo "making a Wine prefix"
make_prefix
users="$WINEPREFIX/drive_c/users"
# Wine's lines about the 32-bit half it lacks say nothing of a case.
quiet() { grep -av 'wine32\|multiarch\|dpkg --add\|apt-get install'; }
left() { find "$users" -path '*/AppData/Local/Dovrelin*' -print; }

echo "--- the saver's pictures"
for face in Arial "Arial Narrow"; do
  echo "  the Linux build draws $face with $(env -u FONTCONFIG_FILE fc-match -f '%{file}' "$face")"
done
env -u FONTCONFIG_FILE DOVRELIN_SYSTEM_DIR="$work/linux-system" TMPDIR="$work" \
  "$linux_scene" "$work/linux.idx" >"$work/linux-scene.log" 2>&1 || fail "the Linux scene: $(tail -n 1 "$work/linux-scene.log")"
timeout 120 wine "$scene" "$(winepath -w "$work/windows.idx")" 2>&1 | quiet >"$work/windows-scene.log"
records=$(grep -o '^[0-9]* records' "$work/windows-scene.log")
if [ -z "$records" ]; then
  fail "the Windows scene: $(tail -n 1 "$work/windows-scene.log")"
elif cmp -s "$work/linux.idx" "$work/windows.idx"; then
  ok "$records of the quotation file, 640 x 480: the same indices as the Linux build, byte for byte"
else
  # The first byte that differs (cmp counts from 1), as a record and a place.
  at=$(cmp "$work/linux.idx" "$work/windows.idx" 2>&1 | awk '/differ/ { print $5 + 0 }')
  if [ -n "$at" ]; then
    n=$((at - 1))
    fail "record $((n / 307200 + 1)) differs from the Linux build's, first at x $((n % 640)), y $((n / 640 % 480))"
  else
    fail "the pictures differ in length: $(cmp "$work/linux.idx" "$work/windows.idx" 2>&1)"
  fi
fi
if [ -z "$(left)" ]; then ok "the scene left nothing in the user's folder"; else fail "left: $(left | tr '\n' ' ')"; fi

echo "--- KERNEL: folders, temporary files, the single-copy mutex"
mkdir -p "$work/scratch"
printf outside >"$work/scratch/outside.txt"
ln "$work/scratch/outside.txt" "$work/scratch/hard.ttf"
timeout 120 wine "$kernel_test" "$(winepath -w "$work/scratch")" 2>&1 | quiet >"$work/kernel.log"
sed 's/^/  /' "$work/kernel.log"
if grep -q '^0 checks failed' "$work/kernel.log"; then ok "every check of KERNEL held"; else fail "KERNEL"; fi
if [ -z "$(left)" ]; then ok "nothing left in the user's folder"; else fail "left: $(left | tr '\n' ' ')"; fi

exit $failed
