"""The back-end tables of the host as the tests read them: each build's
table (platform/host/backends.cpp, and a system's own in its folder) has a
row for each back end by its name, and reaches the back ends through the
doors of their folders.
"""
import glob
import os
import re

ROW = re.compile(r'^\s*\{"([a-z0-9_]+)",', re.MULTILINE)
DOOR = re.compile(r'^#include "(platform/host/([a-z0-9_]+)/[a-z0-9_]+\.h)"', re.MULTILINE)


def tables(root):
    """Each table's path, relative to the root."""
    paths = [os.path.join(root, "platform/host/backends.cpp")] + sorted(
        glob.glob(os.path.join(root, "platform/host/*/backends.cpp")))
    return [os.path.relpath(p, root).replace(os.sep, "/") for p in paths if os.path.exists(p)]


def read(root, table):
    with open(os.path.join(root, table), encoding="utf-8") as f:
        return f.read()


def names(root):
    """Every back end's name, as --backend takes it."""
    return [name for table in tables(root) for name in ROW.findall(read(root, table))]


def doors(root, among=None):
    """Every back end's door, with its folder under platform/host/ (or those
    of the tables named)."""
    return sorted({(door, folder) for table in among or tables(root) for door, folder in DOOR.findall(read(root, table))})
