# What the Windows build's tests under Wine share, sourced by each: the
# lines a case prints, a folder of the test's own ($work) that goes at the
# end with every Wine process of its prefix and the X server if one was
# started ($xvfb), and the Wine prefix that make_prefix gives: the one that
# the test wine_prefix made for the saver's tests (DOVRELIN_WINE_PREFIX),
# else one in the test's folder.
#   needs="TOOL ..."; . wine_prefix.sh     the tools the test needs besides Wine
failed=0
skip() { printf 'SKIPPED: %s\n' "$*"; exit 77; }
fail() { printf 'FAIL: %s\n' "$*"; failed=1; }
ok() { printf 'ok: %s\n' "$*"; }

for tool in wine wineboot wineserver winepath timeout ${needs:-}; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dovrelin-wine.XXXXXX")
xvfb=""
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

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
