#!/bin/sh
# dovrelin.scr end to end under Wine, on an X server and in a Wine prefix of
# the test's own, made once for all cases and removed afterwards.
#   run.sh SAVER PROBE SCREENSHOT_FOLDER
# Exit code 0: every case held; 1: a case failed; 77: Wine cannot run here.
set -u
saver=$1 probe=$2 shots=$3

needs="Xvfb xdotool import convert"
. "$(dirname "$0")/wine_prefix.sh"

# The X server picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
[ -s "$work/display" ] || skip "Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
echo "X server $DISPLAY; making a Wine prefix"
make_prefix

rm -rf "$shots"
mkdir -p "$shots"
drive="$WINEPREFIX/drive_c"
saver_w=$(winepath -w "$saver")

# How many pixels of a screenshot have exactly one colour (#RRGGBB).
pixels() {
  convert "$1" -format %c histogram:info:- | awk -v c="$2" 'toupper($0) ~ c" " { n += $1 } END { print n + 0 }'
}
# The saver's files anywhere in the prefix.
saver_files() {
  find "$drive" \( -iname '*dvt*.tmp' -o -name dvhebrew.ttf -o -name dvhebtmp.fot \) -print
}
# Visible X windows of the saver at the size of the screen.
full_screen_windows() {
  for w in $(xdotool search --onlyvisible --classname 'dovrelin.scr' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | tr -d '\n' | grep -q 'Position: 0,0.*Geometry: 640x480' && echo "$w"
  done
}
# Waits up to $1 seconds for a process to end; its exit code, or 124.
wait_for() {
  for _ in $(seq $(($1 * 5))); do
    kill -0 "$2" 2>/dev/null || { wait "$2"; return $?; }
    sleep 0.2
  done
  return 124
}

# The resources are stored zero-filled to whole multiples of 512 bytes.
resources="$(dirname "$0")/../../resources"
stored() { echo $((($(stat -c %s "$resources/$1") + 511) / 512 * 512)); }
quotation_bytes=$(stored quotations.inp)
font_bytes=$(stored dvhebrew.ttf)

echo "--- the program's file"
timeout 60 wine "$probe" names "$saver_w" "$quotation_bytes" "$font_bytes" >"$work/probe-names.log" 2>&1
code=$?
sed 's/^/  /' "$work/probe-names.log" | grep -av 'wine32\|multiarch\|dpkg --add\|apt-get install'
if [ "$code" -eq 0 ]; then ok "its name, description and resources"; else fail "its name, description or resources"; fi

echo "--- /s"
# What a copy ended from outside leaves: its folder, named after its
# process, with its files and the lock it no longer holds.
local_app_data=$(find "$drive/users" -maxdepth 3 -path '*/AppData/Local' -not -path '*/Public/*' | head -n 1)
stale="$local_app_data/Dovrelin/4000000"
mkdir -p "$stale"
touch "$stale/dvhebrew.ttf" "$stale/dvhebtmp.fot" "$stale/~dvt0001.TMP" "$stale/dovrelin.lock"
timeout 300 wine "$saver" /s >"$work/saver.log" 2>&1 &
saver_pid=$!
for _ in $(seq 60); do [ -n "$(full_screen_windows)" ] && break; sleep 0.5; done
if [ "$(full_screen_windows | wc -l)" -eq 1 ]; then ok "the saver window covers the X screen"; else fail "no saver window covering the X screen"; fi
found=""
for _ in $(seq 120); do
  import -window root "$work/shot.png"
  if [ "$(pixels "$work/shot.png" '#FF0066')" -ge 200 ]; then found=1; break; fi
  sleep 0.5
done
if [ -n "$found" ]; then
  cp "$work/shot.png" "$shots/s-credits.png"
  ok "the credits record in its neon red"
else
  cp "$work/shot.png" "$shots/s-credits-missing.png"
  fail "the credits record's neon red did not appear"
fi
if [ -n "$(find "$drive/users" -path '*/AppData/Local/Dovrelin/*/dvhebrew.ttf')" ] &&
   [ -n "$(find "$drive/users" -path '*/AppData/Local/Dovrelin/*/dvhebtmp.fot')" ] &&
   [ -n "$(find "$drive/users" -path '*/AppData/Local/Dovrelin/*/~dvt*.TMP' ! -path "$stale/*")" ]; then
  ok "while it runs: the font files and the quotation file in the copy's own folder"
  sizes=$(for f in '*/AppData/Local/Dovrelin/*/~dvt*.TMP' '*/AppData/Local/Dovrelin/*/dvhebrew.ttf'; do
    find "$drive/users" -path "$f" ! -path "$stale/*" -exec stat -c %s {} +; done | tr '\n' ' ')
  if [ "$sizes" = "$quotation_bytes $font_bytes " ]; then ok "written at the stored lengths: $sizes"; else fail "file sizes $sizes"; fi
else
  fail "while it runs, the saver's files are not where expected: $(saver_files | tr '\n' ' ')"
fi
found=""
for _ in $(seq 180); do
  import -window root "$work/shot.png"
  if [ "$(pixels "$work/shot.png" '#FFFF00')" -ge 200 ] && [ "$(pixels "$work/shot.png" '#FF0066')" -eq 0 ]; then
    found=1; break
  fi
  sleep 0.5
done
if [ -n "$found" ]; then
  cp "$work/shot.png" "$shots/s-record2.png"
  ok "record 2 in its yellow, the credits gone"
else
  cp "$work/shot.png" "$shots/s-record2-missing.png"
  fail "record 2's yellow did not replace the credits"
fi

started=$(date +%s)
timeout 30 wine "$saver" /s >"$work/second.log" 2>&1
code=$?
took=$(($(date +%s) - started))
if [ "$code" -eq 0 ] && [ "$took" -le 10 ] && kill -0 "$saver_pid" 2>/dev/null &&
   [ "$(full_screen_windows | wc -l)" -eq 1 ]; then
  ok "a second /s ended at once (${took} s, exit 0); the first runs on"
else
  fail "a second /s: exit code $code after ${took} s"
fi

xdotool key space
wait_for 30 "$saver_pid"
code=$?
if [ "$code" -eq 0 ]; then ok "a key press ended the saver, exit 0"; else fail "after a key press: exit code $code"; fi
left=$(saver_files; find "$drive/users" -path '*/AppData/Local/Dovrelin*' -print)
if [ -z "$left" ]; then
  ok "no file of the saver's left, nor the folder a copy ended from outside had left"
else
  fail "left behind: $(printf '%s\n' "$left" | tr '\n' ' ')"
fi

echo "--- the About box"
timeout 60 wine "$saver" >"$work/about.log" 2>&1 &
about_pid=$!
box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dovrelin$' 2>/dev/null | head -n 1)
if [ -n "$box" ]; then
  ok "no arguments: a box captioned Dovrelin"
  import -window root "$shots/about.png"
  xdotool windowfocus --sync "$box" key Return
else
  fail "no arguments: no box captioned Dovrelin"
fi
wait_for 20 "$about_pid"
code=$?
if [ "$code" -eq 0 ]; then ok "the box closed with a key, exit 0"; else fail "the About box: exit code $code"; fi

timeout 90 wine "$probe" about "$saver_w" >"$work/probe-about.log" 2>&1 &
probe_pid=$!
box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dovrelin$' 2>/dev/null | head -n 1)
[ -n "$box" ] && xdotool windowfocus --sync "$box" key Return
wait_for 60 "$probe_pid"
code=$?
sed 's/^/  /' "$work/probe-about.log" | grep -av 'wine32\|multiarch\|dpkg --add\|apt-get install'
if [ "$code" -eq 0 ]; then ok "/c:HWND: the box is that window's, with the program's two lines"; else fail "/c:HWND"; fi

echo "--- /p"
timeout 120 wine "$probe" preview "$saver_w" >"$work/probe-preview.log" 2>&1 &
probe_pid=$!
sleep 5
import -window root "$shots/preview.png"
wait_for 90 "$probe_pid"
code=$?
sed 's/^/  /' "$work/probe-preview.log" | grep -av 'wine32\|multiarch\|dpkg --add\|apt-get install'
if [ "$code" -eq 0 ]; then ok "/p HWND: a child filling that window, ending with it"; else fail "/p HWND"; fi

timeout 60 wine "$probe" preview-exit "$saver_w" >"$work/probe-preview-exit.log" 2>&1
code=$?
sed 's/^/  /' "$work/probe-preview-exit.log" | grep -av 'wine32\|multiarch\|dpkg --add\|apt-get install'
previews() { ps -eo args | grep -F "$saver_w /p" | grep -v grep; }
for _ in $(seq 50); do [ -z "$(previews)" ] && break; sleep 0.2; done
left=$(saver_files; find "$drive/users" -path '*/AppData/Local/Dovrelin*' -print)
if [ "$code" -eq 0 ] && [ -z "$(previews)" ] && [ -z "$left" ]; then
  ok "/p HWND: ended, leaving nothing, when that window's program ended"
else
  fail "/p HWND after that window's program ended: $(previews) $(printf '%s\n' "$left" | tr '\n' ' ')"
fi

timeout 30 wine "$saver" /p 1 >"$work/bad-preview.log" 2>&1
code=$?
if [ "$code" -eq 2 ] && grep -q "no window" "$work/bad-preview.log"; then
  ok "/p with no such window: said so, exit 2"
else
  fail "/p with no such window: exit code $code"
fi
timeout 30 wine "$saver" /a >/dev/null 2>&1
code=$?
if [ "$code" -eq 0 ] && [ -z "$(full_screen_windows)" ]; then ok "/a: nothing to do, exit 0"; else fail "/a: exit code $code"; fi

echo "screenshots in $shots"
exit $failed
