#!/usr/bin/python3
"""Checks every #include in the tree against the rooms' rules: a room
includes its own headers, the doors of the rooms below it and the system
headers it may use, and nothing else. And no file reaches both the
platform's header, whose RECT, BitBlt and the rest are the platform's own,
and a header of the Windows SDK, which declares the same names: only small
files that include the SDK alone talk to Windows.

usage: tests/check_includes.py [ROOT]

Prints one line for each include that breaks a rule and exits 1 if any did.
"""
import os
import re
import sys

import backend_tables

# The doors: the one header through which each room is reached.
SAVER_PLATFORM = ["platform/win31.h"]
SPRITE = ["sprite/sprite.h"]
QUOTATION = ["quotation/quotation.h"]
PRESENTATION = ["presentation/presentation.h"]
RESOURCES = ["resources/resources.h"]
QUOTES = ["quotes/quotes.h"]
PLATFORM_DOORS = ["platform/*.h"]  # platform's own top-level headers
HOST = ["platform/host/*.h"]  # the host's life cycle, options and the back-end contract
IMAGES = ["platform/host/images/*.h"]
# The back ends' doors, which only the tables of back ends open, are read
# from the tables (backend_tables.py), as are the back ends' rooms.

# Which system headers a room may include.
STANDARD = "the C++ standard library"
NOT_HOST = "anything but the host's libraries"
ANY = "anything"

HOST_LIBRARIES = re.compile(r"^(SDL2?/|SDL[_.]|gif_lib|png|pngconf|zlib)")

# (folder, the project headers it may include besides its own, the system
# headers it may include, whether it may include through a macro). The first
# folder that a file's path starts with is its room.
# A back end's folder that the table below does not name is a room of
# PLATFORM_DOORS + HOST + IMAGES, added from the tables of back ends.
ROOMS = [
    ("platform/host/images/", PLATFORM_DOORS + ["platform/host/rgb.h"], ANY, True),
    # The back ends whose settings dialogs and pages take a quotation file.
    ("platform/host/win32/", PLATFORM_DOORS + HOST + IMAGES + QUOTES, ANY, True),
    ("platform/host/web/", PLATFORM_DOORS + HOST + IMAGES + QUOTES, ANY, True),
    ("platform/host/", PLATFORM_DOORS + IMAGES + QUOTES, ANY, True),
    ("platform/", [], NOT_HOST, True),
    ("sprite/", SAVER_PLATFORM, STANDARD, False),
    ("quotation/", SAVER_PLATFORM + SPRITE, STANDARD, False),
    ("presentation/", SAVER_PLATFORM + SPRITE + QUOTATION, STANDARD, False),
    ("shell/", SAVER_PLATFORM + SPRITE + QUOTATION + PRESENTATION + RESOURCES, STANDARD, False),
    ("resources/", ["platform/resources.h", "platform/win31.h", "platform/blob.inc"], STANDARD, False),
    # The quotation file's room: beside the saver, on the platform's API
    # alone; the host and the tools reach it through its door.
    ("quotes/", PLATFORM_DOORS, STANDARD, False),
    ("tools/", PLATFORM_DOORS + HOST + IMAGES + QUOTES, ANY, False),
    # The idle watcher: a program of its own, apart from the saver, with the
    # client code that wayland-scanner writes for its protocols.
    ("idle/", ["ext-idle-notify-v1-client-protocol.h", "idle-client-protocol.h", "platform/host/option_rows.h"], ANY,
     False),
    ("tests/", ["*"], ANY, True),
    ("bench/", ["*"], ANY, True),
    ("third_party/", ["*"], ANY, True),
]

# Includes that break the table for now, each with the reason it stays.
EXCEPTIONS = set()

SOURCES = (".cpp", ".h", ".S.in")

PLATFORM_HEADER = "platform/win31.h"
WINDOWS_SDK = re.compile(r"^(windows|windowsx|shlobj|shellapi|commctrl|objbase|win[a-z0-9]+)\.h$", re.IGNORECASE)
# Vendored libraries keep their own rules.
APART = ("third_party/",)
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>|(\w+))')


def add_backends(root):
    """The back ends' rooms and doors, from the tables of back ends."""
    host = next(i for i, room in enumerate(ROOMS) if room[0] == "platform/host/")
    doors = backend_tables.doors(root)
    for _, folder in doors:
        if not any(room[0] == "platform/host/%s/" % folder for room in ROOMS):
            ROOMS.insert(host, ("platform/host/%s/" % folder, PLATFORM_DOORS + HOST + IMAGES, ANY, True))
            host += 1
    # Only the host's own table opens its doors to the rest of the host; a
    # system's table lives in that system's folder.
    shared = [door for door, _ in backend_tables.doors(root, ["platform/host/backends.cpp"])]
    ROOMS[host] = ROOMS[host][:1] + (ROOMS[host][1] + shared,) + ROOMS[host][2:]


def room_of(path):
    for room in ROOMS:
        if path.startswith(room[0]):
            return room
    return None


def matches(header, pattern):
    if pattern == "*":
        return True
    if pattern.endswith("/*.h"):
        folder = pattern[: -len("*.h")]
        return header.startswith(folder) and "/" not in header[len(folder):] and header.endswith(".h")
    return header == pattern


def project_allowed(path, room, header):
    folder, doors = room[0], room[1]
    own = header.startswith(folder) and room_of(header) is room
    return own or any(matches(header, d) for d in doors) or (path, header) in EXCEPTIONS


def system_allowed(room, header):
    kind = room[2]
    if kind == ANY:
        return True
    if kind == NOT_HOST:
        return not HOST_LIBRARIES.match(header)
    return "." not in header and "/" not in header


def includes_of(root, path):
    """The project headers and the system headers that a file includes."""
    project, system = [], []
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                if m and m.group(1):
                    project.append(m.group(1))
                elif m and m.group(2):
                    system.append(m.group(2))
    except OSError:
        pass
    return project, system


def reached(root, path):
    """Every project header a file reaches, each with the header that
    included it first, and every system header on the way."""
    via, system, todo = {}, set(), [path]
    while todo:
        current = todo.pop()
        project, sdk = includes_of(root, current)
        system.update(sdk)
        for header in project:
            if header not in via:
                via[header] = current
                todo.append(header)
    return via, system


def check_windows_apart(root, path):
    if path.startswith(APART):
        return []
    via, system = reached(root, path)
    sdk = sorted(h for h in system if WINDOWS_SDK.match(h))
    if PLATFORM_HEADER not in via or not sdk:
        return []
    through = via[PLATFORM_HEADER]
    how = "" if through == path else " (through %s)" % through
    return ['%s: includes both <%s> and "%s"%s' % (path, sdk[0], PLATFORM_HEADER, how)]


def check_file(root, path):
    problems = []
    room = room_of(path)
    if room is None:
        return ["%s: in no room of the include table" % path]
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quoted, system, macro = m.groups()
            where = "%s:%d" % (path, number)
            if quoted and not project_allowed(path, room, quoted):
                problems.append('%s: %s may not include "%s"' % (where, room[0], quoted))
            elif system and not system_allowed(room, system):
                problems.append("%s: %s may not include <%s> (it may use %s)" % (where, room[0], system, room[2]))
            elif macro and not room[3]:
                problems.append("%s: %s may not include through the macro %s" % (where, room[0], macro))
    return problems + check_windows_apart(root, path)


def sources(root):
    for top in sorted(os.listdir(root)):
        folder = os.path.join(root, top)
        # Build folders and hidden ones hold no source of the program.
        if top.startswith(".") or not os.path.isdir(folder) or os.path.exists(os.path.join(folder, "CMakeCache.txt")):
            continue
        for dirpath, dirnames, filenames in os.walk(folder):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    add_backends(root)
    problems = [p for path in sources(root) for p in check_file(root, path)]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
