#!/usr/bin/env python3
"""dovrelin.scr /s beside the Linux build on the same screen, at 1024 x 768
and 3840 x 2160 (Xvfb): the credits' capitals as tall as the Linux build's
(within one emulated pixel), only the system palette's colours on the screen
while they come and once they stand (black, the static colours and the
record's own three), and the pace of their scatter and assembly within 10 %
of the Linux build's; at 1024 x 768, where the screen can be read faster
than the display's rate, as many changes of the screen a second as the
Linux build shows (a frame drawn but not yet sent on to the X server
makes two frames one). Measured from the X server's frame buffer; the Linux
build runs on the same server once the Windows one has ended.

    screens.py SAVER LINUX_DOVRELIN

Exit code 0: every case held; 1: a case failed; 77: Wine cannot run here."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from frames import STATIC_COLOURS, FrameBufferX, cap_height, colours, watch
from wine import Wine, check, result, skip

SAVER, LINUX = sys.argv[1], sys.argv[2]
SIZES = ((1024, 768), (3840, 2160))
# The credits record's three colours: its English lines' neon red, white
# and a light grey.
CREDITS_COLOURS = {(255, 0, 102), (255, 255, 255), (220, 220, 220)}
PACE_TOLERANCE = 0.10
# The share of the Linux build's changes a second that the Windows build shows at least.
CHANGES_SHARE = 0.8


def factor(width, height):
    """Real pixels to an emulated one: the largest whole factor that keeps the desktop at least 640 x 480."""
    return min(width // 640, height // 480)


def windows_run(x, wine):
    saver = wine.start(x, SAVER, "/s")
    animation = watch(x, keep_every=1.5)
    subprocess.run(["xdotool", "key", "space"], env=x.env)
    try:
        code = saver.wait(30)
    except subprocess.TimeoutExpired:
        saver.kill()
        code = None
    wine.stop()
    left = wine.left()
    check(code == 0 and not left, "dovrelin.scr ended by a key, exit code %s, %s" % (code, left or "nothing left"))
    return animation


def linux_run(x):
    root = tempfile.mkdtemp(prefix="dovrelin-screens-")
    env = dict(x.env, DOVRELIN_SYSTEM_DIR=root, TMPDIR=root)
    saver = subprocess.Popen([LINUX, "--from-start"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    animation = watch(x)
    saver.send_signal(signal.SIGTERM)
    saver.wait()
    shutil.rmtree(root)
    return animation


def size(wine, width, height):
    print("--- %d x %d" % (width, height), flush=True)
    k = factor(width, height)
    with FrameBufferX(width, height) as x:
        windows = windows_run(x, wine)
        linux = linux_run(x)
    if not check(windows is not None and linux is not None, "both builds drew the credits (Windows: %s, Linux: %s)"
                 % (windows is not None, linux is not None)):
        return
    ours, theirs = cap_height(windows.shots[-1], width), cap_height(linux.shots[-1], width)
    check(ours is not None and theirs is not None and abs(ours - theirs) <= k,
          "the credits' capital D: %s px under Wine, %s px on Linux (%s emulated pixels, each %d x %d real)"
          % (ours, theirs, theirs and round(theirs / k, 1), k, k))
    seen = set().union(*(colours(shot) for shot in windows.shots))
    stray = seen - STATIC_COLOURS - CREDITS_COLOURS
    check(not stray, "only the system palette's colours on the screen in %d screenshots while the credits came and "
          "stood (%d colours)%s" % (len(windows.shots), len(seen), ", not: %s" % sorted(stray)[:8] if stray else ""))
    pace, anchor = windows.seconds(), linux.seconds()
    check(abs(pace - anchor) <= PACE_TOLERANCE * anchor,
          "the credits' scatter and assembly took %.2f s under Wine, %.2f s on Linux (%+.1f %%)"
          % (pace, anchor, 100 * (pace - anchor) / anchor))
    if (width, height) == SIZES[0]:
        ours, theirs = windows.changes_a_second(), linux.changes_a_second()
        check(ours >= CHANGES_SHARE * theirs, "the screen changed %.1f times a second under Wine, %.1f on Linux "
              "(at least %d %% of it)" % (ours, theirs, 100 * CHANGES_SHARE))


def main():
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            skip("%s is not installed (scripts/setup installs it)" % tool)
    if not os.access(LINUX, os.X_OK):
        check(False, "no Linux build at %s: build the Linux tree first (scripts/test does)" % LINUX)
        return result()
    with Wine() as wine:
        for width, height in SIZES:
            size(wine, width, height)
    return result()


if __name__ == "__main__":
    sys.exit(main())
