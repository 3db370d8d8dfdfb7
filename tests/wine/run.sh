#!/bin/sh
# dovrelin.scr end to end under Wine, on an X server and in a Wine prefix of
# the test's own, made once for all cases and removed afterwards: installed
# by dovrelin-setup.exe (when it is built; SETUP is "none" otherwise) and run
# from there, its settings dialog, and uninstalled.
#   run.sh SAVER PROBE PREVIEW_TEST SETTINGS_HOST LOOK_TEST SETUP VERSION SCREENSHOT_FOLDER
# Exit code 0: every case held; 1: a case failed; 77: Wine cannot run here.
set -u
saver=$1 probe=$2 preview_test=$3 settings_host=$4 look_test=$5 setup=$6 version=$7 shots=$8
built=$saver

needs="Xvfb xdotool import convert python3"
. "$(dirname "$0")/wine_prefix.sh"

# The X server picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
[ -s "$work/display" ] || skip "Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
window_manager
echo "X server $DISPLAY with openbox; making a Wine prefix"
make_prefix

rm -rf "$shots"
mkdir -p "$shots"
drive="$WINEPREFIX/drive_c"
saver_w=$(winepath -w "$saver")
local_app_data=$(find "$drive/users" -maxdepth 3 -path '*/AppData/Local' -not -path '*/Public/*' | head -n 1)
roaming=$(dirname "$local_app_data")/Roaming
temp=$(dirname "$(dirname "$local_app_data")")/Temp

# How many pixels of a screenshot have exactly one colour (#RRGGBB).
pixels() {
  convert "$1" -format %c histogram:info:- | awk -v c="$2" 'toupper($0) ~ c" " { n += $1 } END { print n + 0 }'
}
# The saver's files anywhere in the prefix.
# What the saver left anywhere in the prefix, its files and its folders, on one line.
left_behind() {
  find "$drive" \( -iname '*dvt*.tmp' -o -name dvhebrew.ttf -o -name dvhebtmp.fot -o -path '*/AppData/Local/Dovrelin*' \) \
    -print | tr '\n' ' '
}
# Shows a Windows program's log; ok when it ended with exit code 0 and
# nothing of the saver's is left.
#   ended_clean LOG CODE WHAT
ended_clean() {
  show "$1"
  left=$(left_behind)
  if [ "$2" -eq 0 ] && [ -z "$left" ]; then ok "$3: exit 0, nothing left"; else fail "$3: exit code $2, left: $left"; fi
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
saver_files() {
  find "$drive" \( -iname '*dvt*.tmp' -o -name dvhebrew.ttf -o -name dvhebtmp.fot \) -print
}
# Visible X windows of the saver at the size of the screen.
full_screen_windows() {
  for w in $(xdotool search --onlyvisible --classname 'dovrelin.scr' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | tr -d '\n' | grep -q 'Position: 0,0.*Geometry: 640x480' && echo "$w"
  done
}
# A registry value's data (KEY NAME), or nothing when there is none.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v n="$2" '$1 == n { sub("^ *[^ ]+ +REG_[A-Z_]+ +", ""); print }'
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
# Each VALUE=DATA of a registry key, or a line for each that differs.
expect_values() {
  key=$1; shift
  for pair in "$@"; do
    got=$(reg_value "$key" "${pair%%=*}")
    [ "$got" = "${pair#*=}" ] || printf '%s %s is "%s", not "%s"\n' "$key" "${pair%%=*}" "$got" "${pair#*=}"
  done
}
# Waits up to $1 seconds for a shell condition to hold.
wait_until() {
  limit=$1; shift
  for _ in $(seq $((limit * 5))); do eval "$*" && return 0; sleep 0.2; done
  return 1
}
# A log of the probe's, without Wine's own notes and the line ends of
# Windows, and shown indented.
clean() { tr -d '\r' <"$1" | grep -av 'wine32\|multiarch\|dpkg --add\|apt-get install\|^wine: ' >"$1.clean"; mv "$1.clean" "$1"; }
show() { clean "$1"; sed 's/^/  /' "$1"; }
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
show "$work/probe-names.log"
if [ "$code" -eq 0 ]; then ok "its name, description and resources"; else fail "its name, description or resources"; fi
timeout 60 wine "$look_test" "$saver_w" >"$work/look.log" 2>&1
code=$?
show "$work/look.log"
if [ "$code" -eq 0 ]; then
  ok "the look of today's Windows: Common Controls 6, Per-Monitor v2, the dialog in the shell's font at 100 to 200 %"
else
  fail "the manifest or the settings dialog's template"
fi

desktop='HKCU\Control Panel\Desktop'
entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\Dovrelin'
before='C:\windows\system32\before.scr'
installed="$local_app_data/Programs/Dovrelin"
if [ "$setup" = none ]; then
  echo "--- the installer: not built, makensis is not installed (scripts/setup installs nsis)"
else
  echo "--- the installer"
  wine reg add "$desktop" /v SCRNSAVE.EXE /d "$before" /f >/dev/null 2>&1
  # Twice: installed again, it still keeps the screen saver chosen before its first time.
  for run in first second; do
    timeout 120 wine "$setup" /S >"$work/setup.log" 2>&1
    code=$?
    [ "$code" -eq 0 ] || fail "dovrelin-setup.exe /S, the $run time: exit code $code"
  done
  if cmp -s "$saver" "$installed/dovrelin.scr" && [ "$(ls "$installed" | tr '\n' ' ')" = "dovrelin.scr uninstall.exe " ]; then
    ok "for the user: dovrelin.scr as built, and uninstall.exe, in %LOCALAPPDATA%\\Programs\\Dovrelin"
  else
    fail "for the user, installed: $(ls "$installed" 2>&1 | tr '\n' ' ')"
  fi
  saver="$installed/dovrelin.scr"
  saver_w=$(winepath -w "$saver")
  uninstaller_w=$(winepath -w "$installed/uninstall.exe")
  wrong=$(expect_values "$desktop" "SCRNSAVE.EXE=$saver_w"
          expect_values "HKCU\\$entry" "DisplayName=Dovrelin screen saver" "DisplayVersion=$version" \
            "DisplayIcon=$saver_w,0" "Publisher=the Dovrelin developers" "UninstallString=\"$uninstaller_w\"" \
            "QuietUninstallString=\"$uninstaller_w\" /S" "ScreenSaverBefore=$before")
  size=$(($(reg_value "HKCU\\$entry" EstimatedSize)))
  bytes=$(($(stat -c %s "$installed/dovrelin.scr") + $(stat -c %s "$installed/uninstall.exe")))
  [ "$size" -ge $((bytes / 1024)) ] && [ "$size" -le $((bytes / 1024 + 2)) ] || wrong="$wrong EstimatedSize $size KB for $bytes bytes"
  if [ -z "$wrong" ]; then
    ok "the chosen screen saver; the Uninstall entry with its name, version $version, icon, size ($size KB) and the saver chosen before"
  else
    fail "$wrong"
  fi
  # Another saver chosen since, the Start menu's entry makes Dovrelin the saver again.
  shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/Dovrelin screen saver.lnk"
  wine reg add "$desktop" /v SCRNSAVE.EXE /d 'C:\other.scr' /f >/dev/null 2>&1
  timeout 60 wine start /wait "$(winepath -w "$shortcut")" >"$work/shortcut.log" 2>&1
  code=$?
  wrong=$(expect_values "$desktop" "SCRNSAVE.EXE=$saver_w" "ScreenSaveActive=1")
  if [ -f "$shortcut" ] && [ "$code" -eq 0 ] && [ -z "$wrong" ]; then
    ok "the Start menu's entry Dovrelin screen saver, another saver chosen: Dovrelin is the screen saver again"
  else
    fail "the Start menu's entry ($([ -f "$shortcut" ] && echo there || echo missing), exit code $code): $wrong"
  fi
fi

echo "--- /s"
# What a copy ended from outside leaves: its folder, named after its
# process, with its files and the lock it no longer holds.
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
show "$work/probe-about.log"
if [ "$code" -eq 0 ]; then ok "/c:HWND: the saver's settings dialog is that window's, with the program's About text"; else fail "/c:HWND"; fi

echo "--- /p"
timeout 120 wine "$probe" preview "$saver_w" >"$work/probe-preview.log" 2>&1 &
probe_pid=$!
sleep 5
import -window root "$shots/preview.png"
wait_for 90 "$probe_pid"
code=$?
show "$work/probe-preview.log"
if [ "$code" -eq 0 ]; then ok "/p HWND: a child filling that window, ending with it"; else fail "/p HWND"; fi

timeout 60 wine "$probe" preview-exit "$saver_w" >"$work/probe-preview-exit.log" 2>&1
code=$?
show "$work/probe-preview-exit.log"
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

echo "--- /p in a window of the test's own process, where Wine shows its pixels"
timeout 120 wine "$preview_test" >"$work/preview-test.log" 2>&1
ended_clean "$work/preview-test.log" $? "the screen's waits as long as asked; the preview's pixels: the whole desktop scaled down, clean"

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

echo "--- its files deleted under it, as a program deletes them"
timeout 300 wine "$saver" /s >"$work/deleted.log" 2>&1 &
deleted_pid=$!
credits_shown 60 || fail "the copy whose files are deleted did not show the credits"
folder=$(find "$local_app_data/Dovrelin" -mindepth 1 -maxdepth 1 -type d | head -n 1)
had=$(ls "$folder" 2>/dev/null | tr '\n' ' ')
for f in "$folder"/*; do wine cmd /c del /f /q "$(winepath -w "$f")" >/dev/null 2>&1; done
kept=$(ls "$folder" 2>/dev/null | tr '\n' ' ')
started=$(date +%s%N)
xdotool key space
wait_for 30 "$deleted_pid"
code=$?
took=$((($(date +%s%N) - started) / 1000000))
if [ "$(echo $had | wc -w)" -eq 4 ] && [ "$kept" = "$had" ] && [ "$took" -le 2000 ]; then
  ok "held while it runs: $kept; a key then ended it in $took ms"
else
  fail "after its files were deleted: kept $kept; a key ended it in $took ms"
fi
ended_clean "$work/deleted.log" "$code" "the copy whose files were deleted"

echo "--- the settings dialog"
# The user's own files, in a folder of theirs.
mine="$drive/my quotations"
mkdir -p "$mine"
printf 'NEW mine\nArial\n1 255 200 0\nWho is wise? One who learns from every person he meets.\ndvhebrew\n1 102 153 255\n\327\220\327\231\327\226\327\224\327\225 \327\227\327\233\327\235?\nArial\n255 255 255\nAvot 4:1\nEND\n' >"$mine/good.txt"
printf 'NEW\nArial\n7 255 200 0\nx\nNEW\nArial\n1 1 1 999\nWho \327\220\ndvhebrew\n0 1 1 1\nArial\n1 1 1\n' >"$mine/broken.txt"
# 300 MB, none of it on the disk: refused by the size Windows gives, unread.
truncate -s 300M "$mine/large.txt"
host_w=$(winepath -w "$settings_host")
font_w=$(winepath -w "$(dirname "$0")/../../resources/dvhebrew.ttf")
converted="$roaming/Dovrelin/quotations.inp"
timeout 120 wine "$probe" settings "$host_w" "$font_w" 2.5 'C:\my quotations\broken.txt' \
  'C:\my quotations\large.txt' 'C:\my quotations\good.txt' \
  >"$work/probe-settings.log" 2>&1
code=$?
show "$work/probe-settings.log"
if [ "$code" -eq 0 ]; then
  ok "/c:HWND: the dialog is that window's, which it keeps disabled meanwhile, with the program's About text; OK closed it"
else
  fail "/c:HWND: the settings dialog"
fi
missing=""
for line in "The saver cannot take broken.txt; correct these lines and choose it again:" \
  "broken.txt:3: a count of 7 lines; 0 to 4 are allowed" \
  "broken.txt:7: a colour component of 999 in the English count line; components go from 0 to 255" \
  "broken.txt:8: '\327\220' (U+05D0) is not a character of Windows-1252" \
  "broken.txt:13: the source ends inside a record, where its source line should be"; do
  grep -qxF "report: $(printf "$line")" "$work/probe-settings.log" || missing="$missing [$line]"
done
if [ -z "$missing" ] && [ "$(grep -c '^report: broken' "$work/probe-settings.log")" -eq 4 ]; then
  ok "a broken file refused, each of its problems shown as FILE:LINE"
else
  fail "the broken file's report lacks:$missing"
fi
if grep -qxF "report: large.txt: the file is 314572800 bytes long; at most 4194304 are taken" \
  "$work/probe-settings.log"; then
  ok "a file of 300 MB refused by its real size"
else
  fail "the file of 300 MB was not refused by its size: $(grep '^report: large' "$work/probe-settings.log")"
fi
# Its English line is wider than the desktop: taken, with a warning.
if grep -qxF "report: The saver takes good.txt, with these warnings:" "$work/probe-settings.log" &&
   grep -qx "report: good.txt:4: warning: the English line is [0-9]* pixels wide in its font; the desktop is 640" \
     "$work/probe-settings.log"; then
  ok "a file with a line wider than the desktop taken, with a warning of its width"
else
  fail "good.txt was not taken with a warning"
fi
wrong=$(expect_values 'HKCU\Software\Dovrelin' "Speed=2.5" "QuotesFile=$(winepath -w "$converted")" \
        'QuotesSource=C:\my quotations\good.txt')
DOVRELIN_CHECKER=true python3 "$(dirname "$0")/../../tools/build_quotations.py" --from-utf8 "$mine/good.txt" \
  "$work/good.inp" >/dev/null 2>&1 || wrong="$wrong; the authoring tool refused good.txt"
cmp -s "$converted" "$work/good.inp" || wrong="$wrong; the saver's file made of good.txt is not the authoring tool's"
if [ -z "$wrong" ]; then
  ok "saved: the speed, the user's file, and the saver's file made of it as the authoring tool makes it"
else
  fail "$wrong"
fi

# The saver itself reads the settings: the user's quotation in its colour.
screen_shows() { # COLOUR SECONDS: whether the screen shows 200 pixels of it within that time
  for _ in $(seq $(($2 * 2))); do
    import -window root "$work/shot.png"
    [ "$(pixels "$work/shot.png" "$1")" -ge 200 ] && return 0
    sleep 0.5
  done
  return 1
}
end_saver() { xdotool key space; wait_for 30 "$1"; }
timeout 120 wine "$saver" /s >"$work/own.log" 2>&1 &
own_pid=$!
if screen_shows '#FFC800' 60; then ok "/s then shows the user's quotation, in its colour"; else fail "/s did not show the user's quotation"; fi
end_saver "$own_pid"
# A file broken since it was chosen: the built-in quotations shown, and the
# first show says so in its notice, light on dark grey; the next does not.
cp "$converted" "$work/converted.good"
printf 'NEW broken\nArial\n9 1 2 3\n' >"$converted"
for show in first second; do
  timeout 120 wine "$saver" /s >"$work/broken.log" 2>&1 &
  own_pid=$!
  screen_shows '#FF0066' 60
  cp "$work/shot.png" "$shots/broken-$show.png"
  box=$(pixels "$work/shot.png" '#202020')
  if [ "$(grep -c 'quotations.inp:3:' "$work/broken.log")" -eq 1 ] && [ "$(pixels "$work/shot.png" '#FF0066')" -ge 200 ] &&
     { { [ $show = first ] && [ "$box" -ge 2000 ]; } || { [ $show = second ] && [ "$box" -eq 0 ]; }; }; then
    ok "a file broken since, the $show show: the built-in quotations, the problem on stderr, $box pixels of the notice's box"
  else
    fail "a file broken since, the $show show: $box pixels of the notice's box; $(tr '\n' ' ' <"$work/broken.log")"
  fi
  end_saver "$own_pid"
done

for closed in cancel ok; do
  timeout 120 wine "$probe" settings-restore "$host_w" "$font_w" "$closed" >"$work/probe-restore.log" 2>&1
  code=$?
  show "$work/probe-restore.log"
  # The dialog says the file is broken, until the built-in quotations are back.
  [ $closed = ok ] || grep -q '^report: .*quotations.inp:3: ' "$work/probe-restore.log" ||
    code="$code, the file broken since not said as the dialog opened"
  grep -qxF 'quotations: Your file: C:\my quotations\good.txt' "$work/probe-restore.log" &&
    grep -qxF 'speed: 2.5' "$work/probe-restore.log" && grep -qxF 'quotations: The built-in quotations.' "$work/probe-restore.log" ||
    code="$code, not the settings saved, or the built-in quotations not back"
  [ "$(reg_value 'HKCU\Software\Dovrelin' QuotesFile)" = "$([ $closed = ok ] || winepath -w "$converted")" ] ||
    code="$code, QuotesFile \"$(reg_value 'HKCU\Software\Dovrelin' QuotesFile)\""
  if [ "$code" = 0 ]; then
    ok "the dialog again shows what was saved; the built-in quotations back, then $closed: $([ $closed = ok ] && echo saved || echo left as it was)"
  else
    fail "the built-in quotations back, then $closed: $code"
  fi
done
cp "$work/converted.good" "$converted"

echo "--- the show goes on where the last stopped, unless every show starts with the first quotation"
# Whether the screen shows a colour within $2 seconds without showing the
# credits' neon red first.
shows_first() {
  for _ in $(seq $(($2 * 2))); do
    import -window root "$work/shot.png"
    [ "$(pixels "$work/shot.png" '#FF0066')" -eq 0 ] || return 1
    [ "$(pixels "$work/shot.png" "$1")" -ge 200 ] && return 0
    sleep 0.5
  done
  return 1
}
# The box as the prefix left it (ticked), unticked; later ticked again.
for box in off on; do
  timeout 120 wine "$probe" settings-from-start "$host_w" "$font_w" $box >"$work/probe-from-start.log" 2>&1
  code=$?
  show "$work/probe-from-start.log"
  was=$([ $box = off ] && echo yes || echo no)
  stored=$([ $box = off ] && echo 0x0 || echo 0x1)
  if [ "$code" -eq 0 ] && grep -qx "ticked as it opened: $was" "$work/probe-from-start.log" &&
     [ "$(reg_value 'HKCU\Software\Dovrelin' FromStart)" = "$stored" ]; then
    ok "the check box Start every show with the first quotation: ticked as it opened: $was; $box now, FromStart $stored"
  else
    fail "the check box turned $box: exit code $code, FromStart \"$(reg_value 'HKCU\Software\Dovrelin' FromStart)\""
  fi
  for start in first second; do
    timeout 120 wine "$saver" /s >"$work/continue.log" 2>&1 &
    show_pid=$!
    if [ $box = off ] && [ $start = second ]; then
      shows_first '#FFFF00' 60 && shown=1 || shown=""
      what="goes on with record 2, in its yellow, without the credits"
    else
      credits_shown 60 && shown=1 || shown=""
      what="starts with the credits"
    fi
    cp "$work/shot.png" "$shots/from-start-$box-$start.png"
    if [ -n "$shown" ]; then ok "box $box, the $start start $what"; else fail "box $box, the $start start: it did not; see from-start-$box-$start.png"; fi
    end_saver "$show_pid"
  done
done

if [ "$setup" != none ]; then
  echo "--- the uninstaller, while the saver and a preview of it run"
  timeout 300 wine "$saver" /s >"$work/running.log" 2>&1 &
  running_pid=$!
  credits_shown 60 || fail "the saver to be uninstalled under did not show the credits"
  timeout 120 wine "$probe" preview-ended "$saver_w" >"$work/probe-ended.log" 2>&1 &
  probe_pid=$!
  wait_until 30 '[ "$(find "$local_app_data/Dovrelin" -mindepth 1 -maxdepth 1 -name "preview-*" | wc -l)" -eq 1 ]' ||
    fail "the preview did not start"
  # It goes on in a copy of itself in %TEMP%, which takes itself away at the end.
  timeout 60 wine "$uninstaller_w" /S >/dev/null 2>&1
  wait_for 30 "$running_pid"
  code=$?
  wait_for 60 "$probe_pid"
  preview_code=$?
  show "$work/probe-ended.log"
  if [ "$code" -eq 0 ] && [ "$preview_code" -eq 0 ]; then
    ok "the uninstaller ended the saver and its preview, exit 0"
  else
    fail "the uninstaller and the running saver: exit code $code, the preview's probe $preview_code"
  fi
  wait_until 60 '[ ! -e "$installed" ] && [ -z "$(ls -A "$temp" 2>/dev/null)" ]' || fail "the uninstaller did not end"
  wrong=$(expect_values "$desktop" "SCRNSAVE.EXE=$before")
  has_key "HKCU\\$entry" && wrong="$wrong; the Uninstall entry stays"
  has_key 'HKCU\Software\Dovrelin' && wrong="$wrong; the settings stay"
  left=$(find "$drive" -iname '*dovrelin*' ! -path "$roaming/Dovrelin" ! -path "$converted"; ls -A "$temp";
         [ -e "$local_app_data/Programs" ] && echo "$local_app_data/Programs")
  [ -n "$left" ] && wrong="$wrong; left: $(echo $left)"
  if [ -z "$wrong" ] && [ -f "$converted" ] && [ -f "$mine/good.txt" ]; then
    ok "/S: nothing of ours left but the user's quotation files; the screen saver chosen before is back"
  else
    fail "$wrong"
  fi

  echo "--- for everyone"
  timeout 120 wine "$setup" /S /AllUsers >"$work/setup.log" 2>&1
  code=$?
  system_saver='C:\windows\system32\dovrelin.scr'
  wrong=$(expect_values "$desktop" "SCRNSAVE.EXE=$system_saver"
          expect_values "HKLM\\$entry" "DisplayIcon=$system_saver,0" "DisplayVersion=$version")
  everyones_shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Dovrelin screen saver.lnk"
  if [ "$code" -eq 0 ] && [ -z "$wrong" ] && cmp -s "$built" "$drive/windows/system32/dovrelin.scr" &&
     [ -f "$drive/Program Files/Dovrelin/uninstall.exe" ] && [ -f "$everyones_shortcut" ]; then
    ok "/AllUsers: the saver in the system folder, where Screen Saver Settings lists it for everyone, the machine's Uninstall entry and everyone's Start menu entry"
  else
    fail "/AllUsers: exit code $code $wrong"
  fi
  # The user has chosen another screen saver since: it stays.
  wine reg add "$desktop" /v SCRNSAVE.EXE /d 'C:\other.scr' /f >/dev/null 2>&1
  timeout 60 wine 'C:\Program Files\Dovrelin\uninstall.exe' /AllUsers /S >/dev/null 2>&1
  wait_until 60 '[ ! -e "$drive/Program Files/Dovrelin" ] && [ -z "$(ls -A "$temp" 2>/dev/null)" ]' || fail "the uninstaller did not end"
  wrong=$(expect_values "$desktop" 'SCRNSAVE.EXE=C:\other.scr')
  has_key "HKLM\\$entry" && wrong="$wrong; the Uninstall entry stays"
  [ -e "$drive/windows/system32/dovrelin.scr" ] && wrong="$wrong; the saver stays"
  [ -e "$everyones_shortcut" ] && wrong="$wrong; the Start menu entry stays"
  if [ -z "$wrong" ]; then ok "/AllUsers /S uninstalled, leaving the screen saver the user chose since"; else fail "$wrong"; fi
fi

# The user's own quotation files, which the uninstaller keeps, go too: the
# tests after this one share the prefix.
rm -rf "$roaming/Dovrelin"
echo "screenshots in $shots"
exit $failed
