#!/bin/sh
# The authoring tool on a user's own file: Hebrew in UTF-8 reading order
# becomes the font's bytes in display order, and its check refuses what
# --quotes refuses, with FILE:LINE. The shipped file passes that check
# without a warning: the check, too, holds a line to the 640 pixels of the
# screen the saver was drawn for.
set -eu
top=$1
export DOVRELIN_CHECKER=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'NEW mine\nArial\n1 255 200 0\nWho is wise?\ndvhebrew\n1 102 153 255\nאיזהו חכם?\nArial\n255 255 255\nAvot 4:1\nEND\n' >"$work/mine.txt"
/usr/bin/python3 "$top/tools/build_quotations.py" --from-utf8 "$work/mine.txt" "$work/mine.inp" >"$work/out"
grep -qx "$work/mine.inp: the saver takes it" "$work/out"
printf 'NEW mine\r\nArial\r\n1 255 200 0\r\nWho is wise?\r\ndvhebrew\r\n1 102 153 255\r\n?mkg edfi`\r\nArial\r\n255 255 255\r\nAvot 4:1\r\nEND\r\n' >"$work/expected"
head -c "$(wc -c <"$work/expected")" "$work/mine.inp" | cmp - "$work/expected"
printf 'NEW\nArial\n7 1 1 1\n' >"$work/bad.inp"
status=0
/usr/bin/python3 "$top/tools/build_quotations.py" --check "$work/bad.inp" 2>"$work/err" || status=$?
[ "$status" -eq 2 ]
grep -qx "$work/bad.inp:3: the English count is 7; a language has 0 to 4 lines" "$work/err"
shipped=$top/resources/quotations.inp
/usr/bin/python3 "$top/tools/build_quotations.py" --check "$shipped" >"$work/out" 2>"$work/err"
grep -qx "$shipped: the saver takes it" "$work/out"
[ ! -s "$work/err" ] || { cat "$work/err" >&2; exit 1; }
# A byte order mark before the first line is taken, and changes nothing.
printf '\357\273\277' | cat - "$work/mine.txt" >"$work/bom.txt"
/usr/bin/python3 "$top/tools/build_quotations.py" --from-utf8 "$work/bom.txt" "$work/bom.inp" >"$work/out"
grep -qx "$work/bom.inp: the saver takes it" "$work/out"
cmp "$work/bom.inp" "$work/mine.inp"
# A file the check refuses leaves the earlier output as it was, and nothing beside it.
cp "$work/mine.inp" "$work/good.inp"
printf 'NEW mine\nArial\n1 300 200 0\nWho is wise?\ndvhebrew\n0 1 2 3\nArial\n255 255 255\nAvot 4:1\nEND\n' >"$work/refused.txt"
status=0
/usr/bin/python3 "$top/tools/build_quotations.py" --from-utf8 "$work/refused.txt" "$work/mine.inp" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ]
grep -qx "$work/refused.txt:3: a colour component of 300 in the English count line; components go from 0 to 255" "$work/err"
cmp "$work/mine.inp" "$work/good.inp"
[ "$(ls "$work" | grep -c '^mine\.inp')" -eq 1 ]
