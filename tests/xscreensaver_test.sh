#!/bin/sh
# Runs Dovrelin under the real XScreenSaver daemon: installs it into a
# staging prefix, starts an Xvfb server of its own and the daemon on it as an
# ordinary user whose settings list the installed saver, activates the saver,
# looks for the credits record's colours on the screen, deactivates it and
# checks that the saver ended and left no file behind; then the same for the
# preview in the settings program, xscreensaver-settings.
# Exits 77 (skipped) only when Xvfb or XScreenSaver is not installed.
# usage: xscreensaver_test.sh BUILD_DIR
set -eu
build=$1
for tool in Xvfb xscreensaver xscreensaver-command; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (Debian packages xvfb and xscreensaver)"; exit 77; }
done
fail() {
  echo "xscreensaver: $*" >&2
  [ -n "${user:-}" ] && ps -o pid,ppid,stat,ni,wchan:24,etime,args -u "$user" >&2
  for log in daemon settings; do
    [ -f "$work/$log.log" ] && sed "s/^/  $log: /" "$work/$log.log" >&2
  done
  exit 1
}
# Whether a process runs (an ended one may linger as a zombie).
running() { [ -e "/proc/$1" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null; }

umask 022
work=$(mktemp -d)
chmod 755 "$work"
xvfb='' daemon='' settings='' pid=''
cleanup() {
  # The saver is the daemon's child, not ours: end it only while it still runs.
  if [ -n "$pid" ] && running "$pid"; then kill "$pid" 2>/dev/null || true; fi
  for started in $settings $daemon $xvfb; do
    kill "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap 'cleanup' EXIT
trap 'exit 1' HUP INT TERM

# The daemon launches no hack as root: run it as a user of the test's own.
if [ "$(id -u)" -eq 0 ]; then
  user=dovrelin-test
  sh "$(dirname "$0")/test_user.sh" # made once before the tests; again here only for a run by hand
  as_user="setpriv --reuid=$user --regid=$user --clear-groups"
else
  user=$(id -un)
  as_user=''
fi
home=$work/home run=$work/run tmp=$work/tmp
mkdir "$home" "$run" "$tmp"
chmod 700 "$run"
chown "$user" "$home" "$run" "$tmp"

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
saver=$work/prefix/libexec/xscreensaver/dovrelin
cat >"$home/.xscreensaver" <<EOF
mode: one
selected: 0
timeout: 0:30:00
cycle: 0:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: $saver --root
EOF
chown "$user" "$home/.xscreensaver"

# A free display far from the low numbers, which clients left over from
# other sessions may still try to reach; Xvfb refuses one that is taken.
display=''
n=$(($$ % 500 + 300))
for _ in $(seq 20); do
  if [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1280x960x24 -nolisten tcp 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
      kill -0 "$xvfb" 2>/dev/null || break
      [ -S "/tmp/.X11-unix/X$n" ] && display=:$n && break
      sleep 0.1
    done
    [ -n "$display" ] && break
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=''
  fi
  n=$((n + 1))
done
[ -n "$display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start on any of 20 displays"; }

# A sanitizer build reads its suppressions as the test's user: from a copy that user can read.
supp=$(printf '%s\n' "${LSAN_OPTIONS:-}" | sed -n 's/^\(.*:\)\{0,1\}suppressions=\([^:]*\).*/\2/p')
if [ -n "$supp" ]; then
  cp "$supp" "$work/lsan.supp" || fail "cannot read the suppressions $supp"
  LSAN_OPTIONS=$(printf '%s\n' "$LSAN_OPTIONS" | sed "s#\(^\|:\)suppressions=[^:]*#\1suppressions=$work/lsan.supp#")
fi

# The saver's environment is the daemon's: its own home, runtime and temporary
# folders. This replaces the shell it runs in: call it in ( ) or with &.
in_session() {
  exec $as_user env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" XDG_RUNTIME_DIR="$run" TMPDIR="$tmp" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$@"
}
in_session xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
daemon=$!
for _ in $(seq 300); do (in_session xscreensaver-command -version) >"$work/command.log" 2>&1 && break; sleep 0.1; done
(in_session xscreensaver-command -version) >"$work/command.log" 2>&1 || fail "the daemon did not answer: $(cat "$work/command.log")"

# A picture of the screen, or of the window given.
screenshot() {
  import -display "$display" -window "${1:-root}" "$work/screen.png" || fail "import could not take a screenshot"
}
# The screenshot's pixels whose channels differ by 96 or more: colour, not black, white or grey.
coloured() {
  convert "$work/screen.png" -format %c histogram:info:- |
    sed -n 's/^ *\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
    awk '{ hi = $2; lo = $2; for (i = 3; i <= 4; i++) { if ($i > hi) hi = $i; if ($i < lo) lo = $i }
           if (hi - lo >= 96) n += $1 } END { print n + 0 }'
}
# Waits up to 30 s for at least $2 coloured pixels in the window $1; sets pixels.
wait_for_colour() {
  for _ in $(seq 60); do
    screenshot "$1"
    pixels=$(coloured)
    [ "$pixels" -ge "$2" ] && return 0
    sleep 0.5
  done
  return 1
}
# Waits up to 20 s for the process $1 to end.
ends() {
  for _ in $(seq 200); do running "$1" || return 0; sleep 0.1; done
  return 1
}
# After $1 ended: no file left in its folders (its own folder may stay, empty), no fault in the log $2.
left_nothing() {
  left=$(find "$run" "$tmp" -mindepth 1 ! -path "$run/dovrelin")
  [ -z "$left" ] || fail "$1 left files behind: $left"
  if grep -E '^dovrelin: |Sanitizer|runtime error' "$2" >&2; then
    fail "$1 reported a fault"
  fi
}
screenshot
[ "$(coloured)" -eq 0 ] || fail "the screen has colour before the saver runs"

(in_session xscreensaver-command -activate) >/dev/null || fail "xscreensaver-command -activate failed"
for _ in $(seq 100); do
  pid=$(sed -n "s|.*forked \"$saver --root\" in pid \([0-9]*\).*|\1|p" "$work/daemon.log" | head -n 1)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || fail "the daemon did not start $saver --root"

# The credits record is drawn in its colours.
wait_for_colour root 1000 || fail "no quotation on the screen ($pixels coloured pixels after 30 s)"

running "$pid" || fail "the saver ended while the screen was blanked"
# Its files are where the checks below look.
ls "$run"/dovrelin/window-*/dvhebrew.ttf >/dev/null 2>&1 || fail "no font in $run/dovrelin/window-*/ while the saver runs"
ls "$tmp"/~dvt*.TMP >/dev/null 2>&1 || fail "no ~dvt*.TMP in TMPDIR while the saver runs"

# Under load the daemon has been seen to take a -deactivate sent right after
# it blanked and do nothing with it; a second one, later, is heeded.
(in_session xscreensaver-command -deactivate) >/dev/null || fail "xscreensaver-command -deactivate failed"
if ! ends "$pid"; then
  echo "xscreensaver: the daemon did not end the saver after -deactivate; asking again" >&2
  (in_session xscreensaver-command -deactivate) >/dev/null || fail "xscreensaver-command -deactivate failed"
  ends "$pid" || fail "the saver still runs 20 s after a second -deactivate"
fi
pid='' # ended: not the test's to end any more

left_nothing "the saver" "$work/daemon.log"
shown=$pixels

# The settings program previews the chosen saver in a window of its own.
in_session xscreensaver-settings >"$work/settings.log" 2>&1 &
settings=$!
for _ in $(seq 100); do
  line=$(pgrep -u "$user" -a -f "^$saver --root --window-id " | head -n 1) || true
  pid=${line%% *} window=${line##* }
  [ -n "$line" ] && break
  sleep 0.1
done
[ -n "$line" ] || fail "xscreensaver-settings did not start $saver --root --window-id for its preview"
wait_for_colour "$window" 500 || fail "no quotation in the preview ($pixels coloured pixels after 30 s)"
ls "$run"/dovrelin/window-*/dvhebrew.ttf >/dev/null 2>&1 || fail "no font in $run/dovrelin/window-*/ while the preview runs"

# Closing the settings program ends the preview.
kill "$settings"
wait "$settings" 2>/dev/null || true
settings=''
ends "$pid" || fail "the preview still runs 20 s after the settings program ended"
pid=''
left_nothing "the preview" "$work/settings.log"
echo "quotation shown ($shown coloured pixels, $pixels in the preview); the saver ended each time and left nothing"
