#!/usr/bin/env python3
"""dovrelin.scr /s on two monitors side by side, on Xorg's dummy driver: the
saver fills the primary monitor (the right-hand one, of another size, so
that Windows places the other at negative coordinates), a window covers
the other in black, and a sideways move of the pointer on the other ends
the saver within 100 ms.

    monitors.py SAVER

Exit code 0: every case held; 1: a case failed; 77: Wine or Xorg's dummy
driver cannot run here (the reason is printed)."""
import shutil
import subprocess
import sys
import time

from dummy_xorg import CannotStart, DummyXorg, unavailable
from frames import NEON
from wine import Wine, check, result, skip

SAVER = sys.argv[1]
OUTPUTS = [("DUMMY0", 1024, 768), ("DUMMY1", 800, 600)]
PRIMARY = "DUMMY1"


def windows(x):
    """The places of the saver's visible windows: [(x, y, width, height)]."""
    found = []
    ids = x.run("xdotool", "search", "--onlyvisible", "--classname", "dovrelin.scr").stdout.split()
    for window in ids:
        shell = dict(line.split("=", 1) for line in
                     x.run("xdotool", "getwindowgeometry", "--shell", window).stdout.split())
        if "HEIGHT" not in shell:
            continue  # gone while asked about
        place = tuple(int(shell[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        if place[2] > 1 and place[3] > 1:  # Wine's own 1 x 1 windows aside
            found.append(place)
    return sorted(found)


def pixels_in(shot, area):
    """The RGB bytes of a screenshot's rectangle (x, y, width, height)."""
    width, _, rgb = shot
    x, y, w, h = area
    return b"".join(rgb[((y + row) * width + x) * 3:((y + row) * width + x + w) * 3] for row in range(h))


def neon_count(data):
    target = bytes(NEON)
    return sum(1 for i in range(0, len(data), 3) if data[i:i + 3] == target)


def main():
    for tool in ("xdotool", "xsetroot", "import", "convert", "identify"):
        if not shutil.which(tool):
            skip("%s is not installed (scripts/setup installs it)" % tool)
    why = unavailable()
    if why:
        skip("two monitors on Xorg's dummy driver: %s" % why)
    with Wine() as wine:
        try:
            with DummyXorg(OUTPUTS, PRIMARY) as x:
                unmanaged(wine, x, True)
                try:
                    run(wine, x)
                finally:
                    unmanaged(wine, x, False)
                wine.stop()
        except CannotStart as e:
            skip("two monitors on Xorg's dummy driver: %s" % e)
    return result()


def unmanaged(wine, x, on):
    """No window manager runs here: Wine would wait for one to withdraw each
    full-screen window as it goes, two seconds a window. Not for the other
    tests of the prefix."""
    key = "HKCU\\Software\\Wine\\X11 Driver"
    command = ["reg", "add", key, "/v", "Managed", "/d", "N", "/f"] if on else ["reg", "delete", key, "/v", "Managed", "/f"]
    subprocess.run(["wine"] + command, env=dict(wine.env, DISPLAY=x.display), capture_output=True)


def run(wine, x):
    monitors = x.monitors()
    primary = next((m[1:5] for m in monitors if m[5]), None)
    other = next((m[1:5] for m in monitors if not m[5]), None)
    if not check(len(monitors) == 2 and primary == (1024, 0, 800, 600) and other == (0, 0, 1024, 768),
                 "two monitors side by side, the primary on the right: %s" % monitors):
        return
    # A grey desktop, which shows where no window covers it.
    x.run("xsetroot", "-solid", "#808080")
    x.run("xdotool", "mousemove", "300", "300")  # on the other monitor
    saver = wine.start(x, SAVER, "/s")
    shot, deadline = None, time.monotonic() + 60
    while time.monotonic() < deadline:
        shot = x.shot()
        if neon_count(pixels_in(shot, primary)) > 500:
            break
        time.sleep(0.5)
    check(neon_count(pixels_in(shot, primary)) > 500, "the credits on the primary monitor")
    places = windows(x)
    check(places == sorted([primary, other]),
          "one window of the saver's fills the primary monitor, one the other: %s" % places)
    check(not pixels_in(shot, other).strip(b"\0"), "the other monitor is black")
    # Sideways only, and within the primary's height: on the primary's axes
    # the pointer stays left of it all the while.
    start = time.monotonic()
    x.run("xdotool", "mousemove", "340", "300")
    gone = False
    while not gone and time.monotonic() < start + 5:
        gone = not windows(x)
    took = time.monotonic() - start
    check(gone and took <= 0.1, "a sideways move on the other monitor took the saver away in %.0f ms" % (took * 1000))
    try:
        code = saver.wait(20)
    except subprocess.TimeoutExpired:
        saver.kill()
        code = None
    check(code == 0, "a move of the pointer on the other monitor ended the saver, exit code %s" % code)
    wine.stop()
    left = wine.left()
    check(not left, "the saver left %s" % (left or "nothing"))


if __name__ == "__main__":
    sys.exit(main())
