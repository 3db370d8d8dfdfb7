"""The quotation file's limits, read from their one table, quotes/limits.def,
which the program's C++ reads too."""
import os
import re

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "quotes", "limits.def")
ROW = re.compile(r"^QUOTES_LIMIT\((k\w+), (0x[0-9A-Fa-f]+|[0-9]+)\)")


def read(table=TABLE):
    """The limits by name, as the C++ names them (kTextLimit, ...)."""
    limits = {}
    with open(table, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m:
                limits[m.group(1)] = int(m.group(2), 0)
    return limits


LIMITS = read()
