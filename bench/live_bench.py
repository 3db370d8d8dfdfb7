#!/usr/bin/env python3
"""The live saver's costs on a private X server (Xvfb), each beside its
anchor: CPU while it waits and while it animates (the saver and the X
server together; XScreenSaver's fontglide on the same screen for
comparison), the time from start to the first frame, peak memory, and the
time from a key press or SIGTERM to exit at moments across two cycles.

    bench/live_bench.py build/dovrelin [--quick]

Needs Xvfb, xdotool and, for the anchor, Debian's xscreensaver-data-extra
(fontglide)."""
import mmap
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "live"))
from xvfb import Xvfb  # noqa: E402

BINARY = sys.argv[1]
QUICK = "--quick" in sys.argv
FONTGLIDE = "/usr/libexec/xscreensaver/fontglide"
TICK_NS = 1e9 / os.sysconf("SC_CLK_TCK")


def cpu_ns(pid):
    """CPU time of a process so far, in nanoseconds (schedstat when there is one)."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0])
    except OSError:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * TICK_NS


def wakeups(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM"):
                return int(line.split()[1])
    return 0


class FrameBufferXvfb(Xvfb):
    """Xvfb with its frame buffer in a file and a white root, so that the
    saver's first (black) frame can be seen the moment it lands."""

    def __init__(self, width, height):
        self.fbdir = tempfile.mkdtemp(prefix="dovrelin-fb-")
        super().__init__(width, height, "-fbdir", self.fbdir, "-wr")

    def __exit__(self, *exc):
        super().__exit__(*exc)
        shutil.rmtree(self.fbdir, ignore_errors=True)

    def centre_is_black(self):
        """Reads the middle pixel straight from the server's frame buffer (an XWD file)."""
        with open(os.path.join(self.fbdir, "Xvfb_screen0"), "rb") as f:
            m = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
            header = int.from_bytes(m[0:4], "big")
            ncolors = int.from_bytes(m[76:80], "big")
            line = int.from_bytes(m[48:52], "big")
            start = header + ncolors * 12
            width, height = self.size
            at = start + (height // 2) * line + (width // 2) * 4
            return m[at:at + 3] == b"\0\0\0"


def start_saver(x, args, root):
    env = dict(x.env, DOVRELIN_SYSTEM_DIR=os.path.join(root, "system"), TMPDIR=os.path.join(root, "temp"))
    for d in ("system", "temp"):
        os.makedirs(os.path.join(root, d), mode=0o700, exist_ok=True)
    return subprocess.Popen([BINARY] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def sample(pids, seconds, step=0.05):
    """(time, [cpu ns of each], wakeups of the first) every step."""
    out = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        out.append((time.monotonic(), [cpu_ns(p) for p in pids], wakeups(pids[0])))
        time.sleep(step)
    return out


def share(samples, first, last):
    wall = samples[last][0] - samples[first][0]
    used = sum(samples[last][1]) - sum(samples[first][1])
    return 100.0 * used / 1e9 / wall


def cpu_figures():
    with Xvfb(1920, 1080) as x:
        root = tempfile.mkdtemp(prefix="dovrelin-bench-")
        saver = start_saver(x, [], root)
        samples = sample([saver.pid, x.process.pid], 12 if QUICK else 24)
        saver.send_signal(signal.SIGTERM)
        saver.wait()
        shutil.rmtree(root)
    # The saver waits where it stops waking: no voluntary switch for 0.5 s.
    quiet = [samples[i + 10][2] == samples[i][2] for i in range(len(samples) - 10)]
    waiting = [False] * len(samples)
    for i, q in enumerate(quiet):
        if q:
            for j in range(i, i + 11):
                waiting[j] = True
    totals = {True: [0.0, 0.0, 0], False: [0.0, 0.0, 0]}
    for i in range(2, len(samples) - 1):
        kind = waiting[i] and waiting[i + 1]
        totals[kind][0] += samples[i + 1][0] - samples[i][0]
        totals[kind][1] += sum(samples[i + 1][1]) - sum(samples[i][1])
        totals[kind][2] += samples[i + 1][2] - samples[i][2]
    print("1920x1080, speed 1, %.0f s:" % (samples[-1][0] - samples[0][0]))
    wall, used, _ = totals[False]
    print("  animating (scatter, assembly, scroll-off; %.1f s): saver + X server %.1f %% of a core"
          % (wall, 100.0 * used / 1e9 / max(wall, 1e-9)))
    wall, used, woke = totals[True]
    print("  waiting between quotations (%.1f s): saver + X server %.3f %% of a core, %d wake-ups (target < 0.5 %%)"
          % (wall, 100.0 * used / 1e9 / max(wall, 1e-9), woke))
    if os.access(FONTGLIDE, os.X_OK):
        with Xvfb(1920, 1080) as x:
            glide = subprocess.Popen([FONTGLIDE, "-root"], env=x.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            time.sleep(1)
            s = sample([glide.pid, x.process.pid], 6 if QUICK else 10)
            glide.terminate()
            glide.wait()
        print("  anchor: XScreenSaver's fontglide + X server: %.1f %% of a core" % share(s, 0, len(s) - 1))
    else:
        print("  anchor: fontglide is not installed (xscreensaver-data-extra)")


def first_frame():
    times = []
    for _ in range(3 if QUICK else 7):
        with FrameBufferXvfb(1920, 1080) as x:
            root = tempfile.mkdtemp(prefix="dovrelin-bench-")
            started = time.monotonic()
            saver = start_saver(x, [], root)
            while not x.centre_is_black() and time.monotonic() - started < 10:
                time.sleep(0.001)
            times.append(1000 * (time.monotonic() - started))
            time.sleep(1)
            peak = peak_kb(saver.pid)
            saver.send_signal(signal.SIGTERM)
            saver.wait()
            shutil.rmtree(root)
    times.sort()
    print("start to the first frame: median %.0f ms, worst %.0f ms (target < 150 ms)" % (times[len(times) // 2], times[-1]))
    return peak


def exit_times():
    moments = [0.5, 2.0, 4.0, 6.0, 8.0, 10.0, 12.0] if not QUICK else [1.0, 5.0, 9.0]
    print("to exit, at moments of the first two cycles (1920x1080, speed 1):")
    worst = 0.0
    peak = 0
    for way in ("SIGTERM", "key"):
        line = []
        for at in moments:
            with Xvfb(1920, 1080) as x:
                root = tempfile.mkdtemp(prefix="dovrelin-bench-")
                saver = start_saver(x, [], root)
                time.sleep(at)
                peak = max(peak, peak_kb(saver.pid))
                began = time.monotonic()
                if way == "SIGTERM":
                    saver.send_signal(signal.SIGTERM)
                else:
                    subprocess.run(["xdotool", "key", "space"], env=x.env)
                saver.wait()
                took = 1000 * (time.monotonic() - began)
                worst = max(worst, took)
                line.append("%.0fs %.0f ms" % (at, took))
                shutil.rmtree(root)
        print("  %s: %s" % (way, ", ".join(line)))
    print("  worst %.0f ms (target < 100 ms; a key includes xdotool's own start)" % worst)
    return peak


def main():
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("%s is not installed" % tool)
            return 2
    cpu_figures()
    peak = first_frame()
    peak = max(peak, exit_times())
    print("peak memory (VmHWM): %.1f MB (target < 40 MB)" % (peak / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
