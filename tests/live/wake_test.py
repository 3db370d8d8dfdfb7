#!/usr/bin/env python3
"""The live saver day after day and on every monitor: a new start goes on
with the next quotation, --from-start shows the credits every time; on two
monitors side by side (Xorg's dummy driver) both are covered, and a move of
the pointer on either, on any axis, ends the saver (the time it took is
printed; on a plain build it is some 10 ms, within a second is required).

    wake_test.py DOVRELIN

Exit code 0: every case held; 1: a case failed; 77: the X servers or tools
it needs are missing (the reason is printed)."""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
from dummy_xorg import CannotStart, DummyXorg, unavailable  # noqa: E402
from harness import Xvfb, check, result, wait_for  # noqa: E402

SKIP = 77
NEON = (255, 0, 102)  # the credits' English lines
RED = (255, 0, 0)
BINARY = sys.argv[1]
def count(data, colour):
    target = bytes(colour)
    return sum(1 for i in range(0, len(data) - 2, 3) if data[i:i + 3] == target)


def area(shot, x, y, w, h):
    width, _, rgb = shot
    return b"".join(rgb[((y + row) * width + x) * 3:((y + row) * width + x + w) * 3] for row in range(h))


class Saver:
    def __init__(self, x, args, state):
        self.root = tempfile.mkdtemp(prefix="dovrelin-wake-")
        system = os.path.join(self.root, "system")
        os.mkdir(system, 0o700)
        env = dict(x.env, DOVRELIN_SYSTEM_DIR=system, TMPDIR=self.root, XDG_STATE_HOME=state)
        self.process = subprocess.Popen([BINARY] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pidfd = os.pidfd_open(self.process.pid)

    def ended_within(self, seconds):
        """Whether it ended within the time, measured by the kernel's word."""
        ended = bool(select.select([self.pidfd], [], [], seconds)[0])
        if ended:
            self.process.wait()
        return ended

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.pidfd)
        shutil.rmtree(self.root, ignore_errors=True)


def continuing():
    state = tempfile.mkdtemp(prefix="dovrelin-wake-state-")
    with Xvfb(1280, 960) as x:
        x.run("xdotool", "mousemove", "640", "480")
        saver = Saver(x, ["--speed", "4"], state)
        try:
            check(wait_for(lambda: count(x.shot()[2], NEON) > 1000, 30), "first start: the credits")
            x.run("xdotool", "key", "space")
            check(saver.ended_within(5) and saver.process.returncode == 0, "first start: a key ends it")
        finally:
            saver.stop()
        saver = Saver(x, ["--speed", "4"], state)
        try:
            # The next quotation assembles; the credits' colour never shows.
            seen = []
            drawn = wait_for(lambda: seen.append(x.shot()[2]) or sum(1 for b in seen[-1] if b) > 30000, 30)
            check(drawn and all(count(s, NEON) == 0 for s in seen), "second start: another quotation than the credits")
        finally:
            saver.stop()
        for run in (1, 2):
            saver = Saver(x, ["--speed", "4", "--from-start"], state)
            try:
                check(wait_for(lambda: count(x.shot()[2], NEON) > 1000, 30), "--from-start, run %d: the credits" % run)
            finally:
                saver.stop()
    shutil.rmtree(state, ignore_errors=True)


OUTPUTS = [("DUMMY0", 1024, 768), ("DUMMY1", 800, 600)]  # left to right; the primary is the right, smaller one
PRIMARY = (1024, 0, 800, 600)
OTHER = (0, 0, 1024, 768)


def two_monitors():
    why = unavailable()
    if why:
        print("skipped: two monitors: %s" % why)
        return
    state = tempfile.mkdtemp(prefix="dovrelin-wake-state-")
    try:
        with DummyXorg(OUTPUTS, "DUMMY1") as x:
            x.run("xsetroot", "-solid", "red")
            check(len(x.monitors()) == 2, "two monitors: the X server has both")
            # (start, move): the pointer parked on a monitor, then moved there.
            moves = [
                ((500, 700), (540, 700), "sideways on the other monitor, below the primary's height"),
                ((500, 300), (460, 300), "sideways on the other monitor"),
                ((300, 650), (300, 700), "down on the other monitor, below the primary's height"),
                ((1400, 300), (1440, 300), "sideways on the primary"),
            ]
            for (sx, sy), (mx, my), what in moves:
                x.run("xdotool", "mousemove", str(sx), str(sy))
                saver = Saver(x, ["--speed", "4", "--from-start"], state)
                try:
                    shown = wait_for(lambda: count(area(x.shot(), *PRIMARY), NEON) > 500, 30)
                    other = area(x.shot(), *OTHER)
                    check(shown and not any(other),
                          "two monitors: the saver on the primary, the other covered black (%s: %d red, %d lit)"
                          % (what, count(other, RED), sum(1 for b in other if b)))
                    start = time.monotonic()
                    x.run("xdotool", "mousemove", str(mx), str(my))
                    ended = saver.ended_within(1)
                    took = time.monotonic() - start
                    check(ended and saver.process.returncode == 0 and took <= 1,
                          "two monitors: a move %s ends it in %.0f ms" % (what, took * 1000))
                finally:
                    saver.stop()
    except CannotStart as e:
        check(False, "two monitors: %s" % e)
    finally:
        shutil.rmtree(state, ignore_errors=True)


def main():
    for tool in ("Xvfb", "xdotool", "xsetroot", "import", "convert", "identify"):
        if not shutil.which(tool):
            print("skipped: %s is not installed (scripts/setup installs it)" % tool)
            return SKIP
    continuing()
    two_monitors()
    return result()


if __name__ == "__main__":
    sys.exit(main())
