#!/bin/sh
# The Wine prefix that the saver's tests under Wine share, made before them
# and removed after them: making one takes a while.
#   prefix.sh make DIR      exit code 0: made; 77: Wine cannot make one here
#   prefix.sh remove DIR
set -u
what=$1 prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
case $what in
make)
  for tool in wine wineboot wineserver timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed (scripts/setup installs it)"; exit 77; }
  done
  rm -rf "$prefix"
  if ! timeout 180 wineboot -i >"$prefix.log" 2>&1; then
    echo "SKIPPED: Wine cannot make a prefix here: $(grep -v wine32 "$prefix.log" | tail -n 1)"
    rm -rf "$prefix" "$prefix.log"
    exit 77
  fi
  # The tests measure the show by its credits: each from the first quotation.
  wine reg add 'HKCU\Software\Dovrelin' /v FromStart /t REG_DWORD /d 1 /f >/dev/null 2>&1
  wineserver -w
  rm -f "$prefix.log"
  echo "a Wine prefix in $prefix"
  ;;
remove)
  command -v wineserver >/dev/null 2>&1 && [ -d "$prefix" ] && wineserver -k >/dev/null 2>&1
  rm -rf "$prefix"
  ;;
*) echo "usage: prefix.sh make|remove DIR" >&2; exit 2 ;;
esac
