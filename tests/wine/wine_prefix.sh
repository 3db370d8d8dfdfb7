# What the Windows build's tests under Wine share, sourced by each: the
# lines a case prints, a folder of the test's own ($work) that goes at the
# end with every Wine process of its prefix and the X server if one was
# started ($xvfb), and a Wine prefix in it, made once for all of a test's
# cases by make_prefix.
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
  [ -d "$work/prefix" ] && WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

make_prefix() {
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
  timeout 180 wineboot -i >"$work/wineboot.log" 2>&1 ||
    skip "Wine cannot make a prefix here: $(grep -v wine32 "$work/wineboot.log" | tail -n 1)"
  wineserver -p 60
}
