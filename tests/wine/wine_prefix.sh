# What the Windows build's tests under Wine share, sourced by each: the
# lines a case prints, a folder of the test's own ($work) that goes at the
# end with every Wine process of its prefix, the X server if one was started
# ($xvfb) and its window manager ($wm), and the Wine prefix that make_prefix
# gives: the one that the test wine_prefix made for the saver's tests
# (DOVRELIN_WINE_PREFIX), else one in the test's folder.
#   needs="TOOL ..."; . wine_prefix.sh     the tools the test needs besides Wine
failed=0
skip() { printf 'SKIPPED: %s\n' "$*"; exit 77; }
fail() { printf 'FAIL: %s\n' "$*"; failed=1; }
ok() { printf 'ok: %s\n' "$*"; }

for tool in wine wineboot wineserver winepath timeout ${needs:-}; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dovrelin-wine.XXXXXX")
xvfb="" wm=""
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

# A window manager on $DISPLAY ($wm), as every desktop has: without one,
# Wine waits 2 s for an answer that never comes each time a full-screen
# window ends, which Windows does not.
window_manager() {
  command -v openbox >/dev/null 2>&1 || skip "openbox is not installed (scripts/setup installs it)"
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.2
  done
  skip "openbox did not start on $DISPLAY"
}

make_prefix() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
  if [ -n "${DOVRELIN_WINE_PREFIX:-}" ]; then
    [ -f "$DOVRELIN_WINE_PREFIX/system.reg" ] ||
      skip "no Wine prefix at $DOVRELIN_WINE_PREFIX (the test wine_prefix makes it)"
    export WINEPREFIX="$DOVRELIN_WINE_PREFIX"
  else
    export WINEPREFIX="$work/prefix"
    timeout 180 wineboot -i >"$work/wineboot.log" 2>&1 ||
      skip "Wine cannot make a prefix here: $(grep -v wine32 "$work/wineboot.log" | tail -n 1)"
  fi
  wineserver -p 60
}
