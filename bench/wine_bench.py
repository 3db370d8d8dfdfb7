#!/usr/bin/env python3
"""The Windows build's CPU under Wine while it animates, beside the Linux
build on the same private X server (Xvfb, 1920 x 1080): the credits'
scatter and assembly, from the first pixel drawn to the last change, timed
from the X server's frame buffer. Wine's side counts every process of its
prefix (the saver, wineserver, Wine's desktop and services) and the X
server; the Linux side the saver and the X server. Each run has both; the
medians of the runs are the figures (the target: Wine's at most twice the
Linux build's).

    bench/wine_bench.py build/dovrelin build-win32/dovrelin.scr [RUNS]

Needs Xvfb, xdotool and Wine."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wine"))
from frames import FrameBufferX, watch  # noqa: E402
from wine import Wine  # noqa: E402

LINUX, SAVER = sys.argv[1], sys.argv[2]
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 3
SIZE = (1920, 1080)


def cpu_ns(pid):
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0])
    except (OSError, ValueError):
        return None


class Tally:
    """CPU times of a changing set of processes, looked up afresh now and then."""

    def __init__(self, find):
        self.find, self.names, self.found = find, {}, 0.0

    def __call__(self):
        if time.monotonic() - self.found >= 0.1:
            self.names.update(self.find())
            self.found = time.monotonic()
        return {pid: cpu_ns(pid) for pid in self.names}

    def shares(self, animation):
        """Per process name, the share of a core it used over the animation."""
        first = min(animation.samples, key=lambda s: abs(s[0] - animation.began))
        last = min(animation.samples, key=lambda s: abs(s[0] - animation.ended))
        wall = last[0] - first[0]
        out = {}
        for pid, name in self.names.items():
            a, b = first[1].get(pid), last[1].get(pid)
            if a is not None and b is not None:
                out[name] = out.get(name, 0.0) + 100.0 * (b - a) / 1e9 / wall
        return out


def linux_run(x):
    root = tempfile.mkdtemp(prefix="dovrelin-bench-")
    env = dict(x.env, DOVRELIN_SYSTEM_DIR=root, TMPDIR=root)
    saver = subprocess.Popen([LINUX], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tally = Tally(lambda: {saver.pid: "dovrelin", x.process.pid: "X server"})
    animation = watch(x, sample=tally)
    saver.send_signal(signal.SIGTERM)
    saver.wait()
    shutil.rmtree(root)
    return animation, tally.shares(animation)


def wine_run(x, wine):
    saver = wine.start(x, SAVER, "/s")
    tally = Tally(lambda: {**wine.processes(), x.process.pid: "X server"})
    animation = watch(x, sample=tally)
    subprocess.run(["xdotool", "key", "space"], env=x.env)
    saver.wait()
    wine.stop()
    return animation, tally.shares(animation)


def show(label, animation, shares):
    parts = ", ".join("%s %.1f" % (name, share) for name, share in sorted(shares.items(), key=lambda p: -p[1]))
    print("  %s: %.2f s of animation, %.1f %% of a core (%s)" % (label, animation.seconds(), sum(shares.values()), parts))


def main():
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("%s is not installed" % tool)
            return 2
    totals = {"Linux": [], "Wine": []}
    with Wine() as wine:
        for run in range(RUNS):
            print("run %d, %d x %d:" % (run + 1, *SIZE))
            with FrameBufferX(*SIZE) as x:
                for label, go in (("Linux", lambda: linux_run(x)), ("Wine", lambda: wine_run(x, wine))):
                    animation, shares = go()
                    if animation is None:
                        print("  %s: nothing was drawn" % label)
                        return 1
                    show(label, animation, shares)
                    totals[label].append(sum(shares.values()))
                    time.sleep(0.5)
    linux, wine_share = statistics.median(totals["Linux"]), statistics.median(totals["Wine"])
    print("medians: Linux build + X server %.1f %%, Wine's processes + X server %.1f %%: %.2f times (target <= 2)"
          % (linux, wine_share, wine_share / linux))
    return 0


if __name__ == "__main__":
    sys.exit(main())
