#!/bin/sh
# The shipped quotation file is what tools/build_quotations.py makes of its source,
# and every Hebrew line of it decodes back to the source's text.
set -eu
top=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
/usr/bin/python3 "$top/tools/build_quotations.py" "$top/tools/quotations.src" "$out"
cmp "$out" "$top/resources/quotations.inp"
/usr/bin/python3 - "$top" <<'PY'
import sys
sys.path.insert(0, sys.argv[1] + "/tools")
import hebrew
source = open(sys.argv[1] + "/tools/quotations.src", encoding="utf-8").read().split("\n")
stored = open(sys.argv[1] + "/resources/quotations.inp", "rb").read().rstrip(b"\0").split(b"\r\n")
hebrew_lines = 0
for i, line in enumerate(source):
    if any("\u05d0" <= ch <= "\u05ea" for ch in line):
        assert hebrew.decode(stored[i]) == line, "line %d does not decode to its source" % (i + 1)
        assert hebrew.encode(line) == stored[i]
        hebrew_lines += 1
assert hebrew_lines == 44, hebrew_lines
PY
