#!/usr/bin/python3
"""Checks README.md against the tables of back ends: its table of back ends
has a row for each back end the tables have, by its name, and none for a
back end they lack; its Layout has a row for each back end's folder.

usage: tests/check_backends_documented.py [ROOT]

Prints one line for each difference and exits 1 if there was any.
"""
import os
import re
import sys

import backend_tables


def table(readme, header):
    """The first cells of the rows of the README table whose header row
    starts with `header`."""
    cells, inside = [], False
    for line in readme.splitlines():
        if line.startswith("| " + header + " |"):
            inside = True
        elif inside and line.startswith("|"):
            cells.append(line.split("|")[1].strip())
        elif inside:
            break
    return [c for c in cells if not set(c) <= set("-")]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    problems = []
    documented = {re.match(r"[\w-]+", c).group(0).lower(): c for c in table(readme, "back end")}
    names = backend_tables.names(root)
    for name in names:
        # SDL2's row is sdl2, its name SDL2.
        if name.lower() not in documented:
            problems.append("README.md: the table of back ends has no row for %s (%s)" % (
                name, ", ".join(t for t in backend_tables.tables(root) if name in backend_tables.read(root, t))))
    for name in documented:
        if name not in [n.lower() for n in names]:
            problems.append("README.md: the table of back ends has a row for %s, which no table of back ends has" % name)
    layout = table(readme, "folder")
    for _, folder in backend_tables.doors(root):
        if "`platform/host/%s/`" % folder not in layout:
            problems.append("README.md: the Layout has no row for platform/host/%s/" % folder)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
