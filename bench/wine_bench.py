#!/usr/bin/env python3
"""The Windows build's CPU under Wine while it animates, beside the Linux
build on the same private X server (Xvfb, 1920 x 1080): the credits'
scatter and assembly (both from the first quotation), from the first pixel
drawn to the last change, timed from the X server's frame buffer, with how
many times a second the screen was seen to change (a build that sends
fewer frames costs less). Wine's side counts every process of its prefix
(the saver, wineserver, Wine's desktop and services) and the X server; the
Linux side the saver and the X server. Several Windows builds, each named (NAME=PATH), are measured in
turn in each run, side by side; the medians of the runs are the figures
(the target: Wine's at most 1.5 times the Linux build's).

Beside them, for 7 s each, the floors: a client that only wakes 60 times a
second and sends one pixel, on Linux (bench/dovrelin_x_reference of the
Linux build) and under Wine (dovrelin_win32_reference.exe beside the first
.scr that has it), the latter also as it reads its queue every third frame
only and sends the pixel on by GetAsyncKeyState.

    bench/wine_bench.py build/dovrelin [NAME=]build-win32/dovrelin.scr... [RUNS]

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
from frames import Animation, FrameBufferX, watch  # noqa: E402
from wine import Wine  # noqa: E402

LINUX, ARGS = sys.argv[1], sys.argv[2:]
RUNS = int(ARGS.pop()) if len(ARGS) > 1 and ARGS[-1].isdigit() else 3
# {name: path}: "Wine" alone when one build is given without a name.
SAVERS = dict(arg.split("=", 1) if "=" in arg else ("Wine", arg) for arg in ARGS)
SIZE = (1920, 1080)
STEADY_SECONDS = 7.0
LINUX_REFERENCE = os.path.join(os.path.dirname(os.path.abspath(LINUX)), "bench", "dovrelin_x_reference")
WINE_REFERENCE = next((candidate for candidate in (os.path.join(os.path.dirname(os.path.abspath(path)),
                                                                "dovrelin_win32_reference.exe")
                                                   for path in SAVERS.values()) if os.path.isfile(candidate)), None)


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


def steady(x, tally):
    """A client that draws without end, over STEADY_SECONDS from half a second after its first pixel."""
    deadline = time.monotonic() + 30
    while not x.lit(x.grab()):
        if time.monotonic() > deadline:
            return None
        time.sleep(0.01)
    time.sleep(0.5)
    first = (time.monotonic(), tally())
    time.sleep(STEADY_SECONDS)
    last = (time.monotonic(), tally())
    return Animation(first[0], last[0], [], [first, last])


def linux_run(x):
    root = tempfile.mkdtemp(prefix="dovrelin-bench-")
    env = dict(x.env, DOVRELIN_SYSTEM_DIR=root, TMPDIR=root)
    saver = subprocess.Popen([LINUX, "--from-start"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tally = Tally(lambda: {saver.pid: "dovrelin", x.process.pid: "X server"})
    animation = watch(x, sample=tally)
    saver.send_signal(signal.SIGTERM)
    saver.wait()
    shutil.rmtree(root)
    return animation, tally


def linux_reference_run(x):
    client = subprocess.Popen([LINUX_REFERENCE], env=x.env)
    tally = Tally(lambda: {client.pid: "reference", x.process.pid: "X server"})
    animation = steady(x, tally)
    client.terminate()
    client.wait()
    return animation, tally


def wine_run(x, wine, path, *args, draws_without_end=False):
    program = wine.start(x, path, *args)
    tally = Tally(lambda: {**wine.processes(), x.process.pid: "X server"})
    animation = steady(x, tally) if draws_without_end else watch(x, sample=tally)
    subprocess.run(["xdotool", "key", "space"], env=x.env)
    program.wait()
    wine.stop()
    return animation, tally


def show(label, animation, shares):
    parts = ", ".join("%s %.2f" % (name, share) for name, share in sorted(shares.items(), key=lambda p: -p[1])[:4])
    changes = ", %.0f changes a second" % animation.changes_a_second() if animation.changes else ""
    print("  %s: %.2f s%s, %.2f %% of a core (%s)" % (label, animation.seconds(), changes, sum(shares.values()), parts))


def main():
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("%s is not installed" % tool)
            return 2
    runs = {"Linux": lambda x, wine: linux_run(x)}
    for label, path in SAVERS.items():
        runs[label] = lambda x, wine, path=path: wine_run(x, wine, path, "/s")
    floors = {}
    if os.path.isfile(LINUX_REFERENCE):
        floors["Linux 60 Hz floor"] = lambda x, wine: linux_reference_run(x)
    if WINE_REFERENCE:
        floors["Wine 60 Hz floor"] = lambda x, wine: wine_run(x, wine, WINE_REFERENCE, draws_without_end=True)
        floors["Wine 60 Hz floor, keystate"] = lambda x, wine: wine_run(x, wine, WINE_REFERENCE, "keystate",
                                                                        draws_without_end=True)
    totals = {label: [] for label in list(runs) + list(floors)}
    with Wine() as wine:
        for run in range(RUNS):
            print("run %d, %d x %d:" % (run + 1, *SIZE))
            # The Windows builds in turn, each run starting one further on: none always first.
            names = list(SAVERS)
            order = ["Linux"] + names[run % len(names):] + names[:run % len(names)] + list(floors)
            with FrameBufferX(*SIZE) as x:
                for label in order:
                    animation, tally = {**runs, **floors}[label](x, wine)
                    if animation is None:
                        print("  %s: nothing was drawn" % label)
                        return 1
                    shares = tally.shares(animation)
                    show(label, animation, shares)
                    totals[label].append(shares)
                    time.sleep(0.5)
    print("medians (% of a core; the three largest processes):")
    linux = statistics.median(sum(shares.values()) for shares in totals["Linux"])
    for label, measured in totals.items():
        share = statistics.median(sum(shares.values()) for shares in measured)
        names = sorted({name for shares in measured for name in shares}, key=lambda n: -measured[0].get(n, 0.0))
        parts = ", ".join("%s %.2f" % (name, statistics.median(shares.get(name, 0.0) for shares in measured))
                          for name in names[:3])
        print("  %s: %.2f (%s): %.2f times the Linux build's" % (label, share, parts, share / linux))
    print("(the target: each Windows build at most 1.5 times the Linux build's)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
