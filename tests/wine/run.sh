#!/bin/sh
# dovrelin.scr end to end under Wine, on an X server of the test's own and
# in the Wine prefix that wine_prefix.sh gives.
#   run.sh SAVER PROBE PREVIEW_TEST SCREENSHOT_FOLDER
# Exit code 0: every case held; 1: a case failed; 77: Wine cannot run here.
set -u
saver=$1 probe=$2 preview_test=$3 shots=$4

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
# What the saver left anywhere in the prefix, its files and its folders, on one line.
left_behind() {
  find "$drive" \( -iname '*dvt*.tmp' -o -name dvhebrew.ttf -o -name dvhebtmp.fot -o -path '*/AppData/Local/Dovrelin*' \) \
    -print | tr '\n' ' '
}
# A Windows program's lines, indented, without Wine's about the 32-bit half it lacks.
show_log() { sed 's/^/  /' "$1" | grep -av 'wine32\|multiarch\|dpkg --add\|apt-get install'; }
# Shows a Windows program's log; ok when it ended with exit code 0 and
# nothing of the saver's is left.
#   ended_clean LOG CODE WHAT
ended_clean() {
  show_log "$1"
  left=$(left_behind)
  if [ "$2" -eq 0 ] && [ -z "$left" ]; then ok "$3: exit 0, nothing left"; else fail "$3: exit code $2, left: $left"; fi
}
# Visible X windows of the saver at the size of the screen.
full_screen_windows() {
  for w in $(xdotool search --onlyvisible --classname 'dovrelin.scr' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | tr -d '\n' | grep -q 'Position: 0,0.*Geometry: 640x480' && echo "$w"
  done
}
# Waits up to $1 seconds for the credits' neon red on the screen, the last
# screenshot in $work/shot.png.
credits_shown() {
  for _ in $(seq $(($1 * 2))); do
    import -window root "$work/shot.png"
    [ "$(pixels "$work/shot.png" '#FF0066')" -ge 200 ] && return 0
    sleep 0.5
  done
  return 1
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
show_log "$work/probe-names.log"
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
if credits_shown 60; then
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
  fail "while it runs, the saver's files are not where expected: $(left_behind)"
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
left=$(left_behind)
if [ -z "$left" ]; then
  ok "no file of the saver's left, nor the folder a copy ended from outside had left"
else
  fail "left behind: $left"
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
show_log "$work/probe-about.log"
if [ "$code" -eq 0 ]; then ok "/c:HWND: the box is that window's, with the program's two lines"; else fail "/c:HWND"; fi

echo "--- /p"
timeout 120 wine "$probe" preview "$saver_w" >"$work/probe-preview.log" 2>&1 &
probe_pid=$!
sleep 5
import -window root "$shots/preview.png"
wait_for 90 "$probe_pid"
code=$?
show_log "$work/probe-preview.log"
if [ "$code" -eq 0 ]; then ok "/p HWND: a child filling that window, ending with it"; else fail "/p HWND"; fi

timeout 60 wine "$probe" preview-exit "$saver_w" >"$work/probe-preview-exit.log" 2>&1
code=$?
show_log "$work/probe-preview-exit.log"
previews() { ps -eo args | grep -F "$saver_w /p" | grep -v grep; }
for _ in $(seq 50); do [ -z "$(previews)" ] && break; sleep 0.2; done
left=$(left_behind)
if [ "$code" -eq 0 ] && [ -z "$(previews)" ] && [ -z "$left" ]; then
  ok "/p HWND: ended, leaving nothing, when that window's program ended"
else
  fail "/p HWND after that window's program ended: $(previews) $left"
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

echo "--- /p in a window of the test's own process, where Wine shows its pixels"
timeout 120 wine "$preview_test" >"$work/preview-test.log" 2>&1
ended_clean "$work/preview-test.log" $? "the preview's pixels: the whole desktop scaled down, clean"

echo "--- a copy killed from outside, then its process number given to the next copy"
timeout 300 wine "$saver" /s >"$work/killed.log" 2>&1 &
killed_pid=$!
credits_shown 60 || fail "the copy to be killed did not show the credits"
folder=$(find "$local_app_data/Dovrelin" -mindepth 1 -maxdepth 1 -type d | head -n 1)
wine taskkill /f /im dovrelin.scr >"$work/taskkill.log" 2>&1
wait_for 30 "$killed_pid" >/dev/null
if [ -n "$folder" ] && [ -f "$folder/dovrelin.lock" ] && [ -f "$folder/dvhebrew.ttf" ] && [ -f "$folder/dvhebtmp.fot" ]; then
  ok "taskkill /f: the copy left its folder $(basename "$folder") with its files and its lock, no one's now"
else
  fail "taskkill /f did not leave the copy's folder: $(find "$local_app_data" -path '*Dovrelin*' | tr '\n' ' ')"
fi
timeout 200 wine "$probe" reuse "$saver_w" "$(winepath -w "$folder")" >"$work/probe-reuse.log" 2>&1 &
probe_pid=$!
if credits_shown 60; then
  ok "the copy with the killed copy's number runs: the credits show"
else
  cp "$work/shot.png" "$shots/reuse-missing.png"
  fail "the copy with the killed copy's number shows no credits"
fi
xdotool key space
wait_for 60 "$probe_pid"
ended_clean "$work/probe-reuse.log" $? "the copy with the killed copy's number, ended by a key"

echo "screenshots in $shots"
exit $failed
