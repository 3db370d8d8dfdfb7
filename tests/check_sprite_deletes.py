#!/usr/bin/python3
"""Checks that no sprite is deleted through a pointer cast to CSprite*.

CSprite's destructor is not virtual, so deleting a CCharSprite as a CSprite is
undefined behaviour in C++, even though CCharSprite adds nothing to destroy;
it also behaves exactly like the right delete, so no test run can see it.
Every sprite is deleted through a pointer of its own type.

usage: tests/check_sprite_deletes.py [ROOT]

Prints one line for each such delete and exits 1 if there is any.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes import sources  # noqa: E402

# A delete whose operand is cast to a CSprite pointer: a static_cast, a
# reinterpret_cast or a C-style cast.
CAST_DELETE = re.compile(
    r"\bdelete\s*(?:\[\s*\]\s*)?"
    r"(?:(?:static|reinterpret)_cast\s*<\s*CSprite\s*\*\s*>|\(\s*CSprite\s*\*\s*\))"
)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = []
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                if CAST_DELETE.search(line):
                    problems.append("%s:%d: a sprite deleted as a CSprite; delete it through its own type" %
                                    (path, number))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
