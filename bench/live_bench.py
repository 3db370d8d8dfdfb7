#!/usr/bin/env python3
"""The live saver's costs on private X servers (Xvfb), at 1920 x 1080 and
3840 x 2160, side by side with XScreenSaver's fontglide in the same run:
the CPU of the saver and the X server per phase of the cycle (scatter,
glide, hold, scroll-off), what waiting costs and how often it wakes, frames
a second during a glide and how many of them show a move half done, the
time from start to the first frame, peak memory, and the time to exit after
a key or SIGTERM in every phase; per phase also the saver's own share, which
shows what moves between the saver and the server. Each figure is the median
of three runs; programs are measured in turn within each run, so that they
share the machine's state.

    bench/live_bench.py [LABEL=]build/dovrelin [[LABEL=]other/dovrelin ...] [--quick]

The saver's phases, its frames and its half-done moves come from the trace
the host writes when DOVRELIN_TRACE names a file: a line for each read of
the screen (R), each write to it (W) and each frame presented (P). A sprite's
move is one read and then its two writes, a scatter's placing one read and
one write, and a scroll step a write of the whole desktop; a frame presented
between a move's two writes shows it half done.

Needs Xvfb and, for the anchor, Debian's xscreensaver-data-extra (fontglide)."""
import ctypes
import glob
import mmap
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from harness import Xvfb  # noqa: E402

QUICK = "--quick" in sys.argv
PROGRAMS = []
for arg in sys.argv[1:]:
    if arg.startswith("--"):
        continue
    label, _, path = arg.rpartition("=")
    PROGRAMS.append((label or path, os.path.abspath(path)))
FONTGLIDE = "/usr/libexec/xscreensaver/fontglide"
RUNS = 1 if QUICK else 3
SCREENS = [(1920, 1080), (3840, 2160)]
ANIMATE_S = 14 if QUICK else 26  # past the second cycle's scroll-off and into its glide
FONTGLIDE_S = 6 if QUICK else 12
PHASES = ("scatter", "glide", "hold", "scroll-off")
TAIL_US = 34000  # a phase's last write is shown within two frames
STEP_S = 0.025


def tasks(pid):
    return glob.glob("/proc/%d/task/*" % pid)


def cpu_ns(pid):
    """CPU time of all of a process's threads so far, in nanoseconds."""
    total = 0
    for task in tasks(pid):
        try:
            with open(task + "/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def wakeups(pid):
    """Times any of its threads went to sleep of its own accord."""
    total = 0
    for task in tasks(pid):
        try:
            with open(task + "/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM"):
                return int(line.split()[1])
    return 0


class FrameBufferXvfb(Xvfb):
    """Xvfb with its frame buffer in a file and a white root, so that the
    first (black) frame can be seen the moment it lands."""

    def __init__(self, width, height):
        self.fbdir = tempfile.mkdtemp(prefix="dovrelin-fb-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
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


class Keyboard:
    """Presses a key through XTest, at once (xdotool's own start would be timed too)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        self.code = self.x11.XKeysymToKeycode(self.display, 0x20)  # space

    def press(self):
        self.xtst.XTestFakeKeyEvent(self.display, self.code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, self.code, 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Run:
    """One copy of a program on an X server, in folders of its own."""

    def __init__(self, x, command, trace=True):
        self.root = tempfile.mkdtemp(prefix="dovrelin-bench-")
        env = dict(x.env, DOVRELIN_SYSTEM_DIR=os.path.join(self.root, "system"), TMPDIR=os.path.join(self.root, "temp"))
        for d in ("system", "temp"):
            os.makedirs(os.path.join(self.root, d), mode=0o700)
        self.trace = os.path.join(self.root, "trace") if trace else None
        if self.trace:
            env["DOVRELIN_TRACE"] = self.trace
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        self.process.wait()

    def events(self):
        """The trace: (kind, microseconds, rectangle or None)."""
        out = []
        with open(self.trace) as f:
            for line in f:
                fields = line.split()
                out.append((fields[0], int(fields[1]), tuple(int(v) for v in fields[2:]) or None))
        return out

    def close(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def sample(pids, seconds):
    """(seconds, [cpu ns of each], wake-ups of the first) every step."""
    out = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        out.append((time.monotonic(), [cpu_ns(p) for p in pids], wakeups(pids[0])))
        time.sleep(STEP_S)
    return out


class Timeline:
    """The phases of a traced run, each a list of (start, end) in
    microseconds, and the frames presented."""

    def __init__(self, events):
        writes = [(t, r) for kind, t, r in events if kind == "W"]
        self.presents = [t for kind, t, _ in events if kind == "P"]
        desktop = max(((r[2], r[3]) for _, r in writes), default=(0, 0))
        # Each write's class: a scroll step, a move's (a read, then two
        # writes) or a scatter's placing (a read, then one).
        classes = []
        group = []

        def close_group():
            kind = "glide" if len(group) == 2 else "scatter"
            classes.extend((t, kind) for t in group)
            group.clear()
        self.moves = []  # the two writes of each move
        for kind, t, r in events:
            if kind == "R":
                if len(group) == 2:
                    self.moves.append((group[0], group[1]))
                close_group()
            elif kind == "W":
                if r[0] == 0 and r[1] == 0 and (r[2], r[3]) == desktop:
                    close_group()
                    classes.append((t, "scroll-off"))
                else:
                    group.append(t)
        if len(group) == 2:
            self.moves.append((group[0], group[1]))
        close_group()
        classes.sort()
        # Runs of one class; a lone whole-desktop write (the first erase) is none.
        runs = []
        for t, kind in classes:
            if runs and runs[-1][0] == kind:
                runs[-1][2] = t
                runs[-1][3] += 1
            else:
                runs.append([kind, t, t, 1])
        runs = [r for r in runs if r[3] > 1 or r[0] != "scroll-off"]
        self.phases = {p: [] for p in PHASES}
        self.glides = []
        end = None
        for kind, first, last, _ in runs:
            # What comes before a run belongs to it (a quotation's sprites
            # are made before it is scattered), but for the time after a
            # glide until the scroll-off: that is the hold.
            if end is not None and first > end:
                self.phases["hold" if kind == "scroll-off" else kind].append((end, first))
            self.phases[kind].append((first, last + TAIL_US))
            if kind == "glide":
                self.glides.append((first, last + TAIL_US))
            end = last + TAIL_US
        self.end = end

    def phase_at(self, us):
        for name, spans in self.phases.items():
            if any(a <= us < b for a, b in spans):
                return name
        # After the last glide comes the hold, until the next scroll-off.
        last = max(((b, name) for name, spans in self.phases.items() for _, b in spans), default=(0, None))
        return "hold" if us >= last[0] and last[1] == "glide" else None

    def half_done(self):
        """Frames presented during glides, and those between a move's two writes."""
        shown = [t for t in self.presents if any(a <= t < b for a, b in self.glides)]
        half = sum(1 for t in shown if any(a < t < b for a, b in self.moves))
        return len(shown), half

    def glide_rate(self):
        """Frames a second over each glide's frames, the median."""
        rates = []
        for a, b in self.glides:
            shown = [t for t in self.presents if a <= t < b]
            if len(shown) > 10:
                rates.append((len(shown) - 1) / ((shown[-1] - shown[0]) / 1e6))
        return statistics.median(rates) if rates else None


def share_by_phase(samples, timeline):
    """Per phase: (% of a core of all pids, wall seconds, wake-ups of the
    first pid, % of a core of the first pid alone)."""
    totals = {p: [0.0, 0.0, 0, 0.0] for p in PHASES}
    for (t0, c0, w0), (t1, c1, w1) in zip(samples, samples[1:]):
        phase = timeline.phase_at(int((t0 + t1) / 2 * 1e6))
        if phase:
            totals[phase][0] += sum(c1) - sum(c0)
            totals[phase][1] += t1 - t0
            totals[phase][2] += w1 - w0
            totals[phase][3] += c1[0] - c0[0]

    def percent(ns, wall):
        return 100.0 * ns / 1e9 / wall if wall else None
    out = {p: (percent(ns, wall), wall, woke, percent(own, wall)) for p, (ns, wall, woke, own) in totals.items()}
    moving = [totals[p] for p in PHASES if p != "hold"]
    wall = sum(t[1] for t in moving)
    out["animating"] = (percent(sum(t[0] for t in moving), wall), wall, 0, percent(sum(t[3] for t in moving), wall))
    return out


def quiet_hold(samples, timeline):
    """What the saver's waiting costs (saver + X, % of a core) and its wake-ups a
    second, from 0.2 s into each hold to 0.1 s before its end."""
    ns = wall = woke = 0
    for a, b in timeline.phases["hold"]:
        inside = [s for s in samples if a + 200000 <= s[0] * 1e6 <= b - 100000]
        if len(inside) > 1:
            ns += sum(inside[-1][1]) - sum(inside[0][1])
            wall += inside[-1][0] - inside[0][0]
            woke += inside[-1][2] - inside[0][2]
    return (100.0 * ns / 1e9 / wall, woke / wall) if wall else (None, None)


def animate(program, size):
    """CPU per phase, waiting, frames and peak memory of one traced run."""
    with Xvfb(*size) as x:
        run = Run(x, [program])
        samples = sample([run.process.pid, x.process.pid], ANIMATE_S)
        peak = peak_kb(run.process.pid)
        run.stop()
        timeline = Timeline(run.events())
        started = run.started
        run.close()
    figures = share_by_phase(samples, timeline)
    shown, half = timeline.half_done()
    waiting, woke = quiet_hold(samples, timeline)
    return dict(phases=figures, shown=shown, half=half, rate=timeline.glide_rate(), waiting=waiting, woke=woke,
                peak=peak / 1024, timeline=timeline, started=started)


def fontglide(size):
    with Xvfb(*size) as x:
        glide = subprocess.Popen([FONTGLIDE, "-root"], env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        s = sample([glide.pid, x.process.pid], FONTGLIDE_S)
        peak = peak_kb(glide.pid)
        glide.terminate()
        glide.wait()
    wall = s[-1][0] - s[0][0]
    return dict(cpu=100.0 * (sum(s[-1][1]) - sum(s[0][1])) / 1e9 / wall, peak=peak / 1024)


def first_frame(command, size):
    """Milliseconds from the start to a black centre on a white screen."""
    with FrameBufferXvfb(*size) as x:
        run = Run(x, command, trace=False)
        while not x.centre_is_black() and time.monotonic() - run.started < 10:
            time.sleep(0.0005)
        took = 1000 * (time.monotonic() - run.started)
        run.close()
    return took


def exit_time(program, way, at_s, size):
    """Milliseconds from a key press or SIGTERM `at_s` after the start to the
    process's end, and the phase it fell in (from the run's own trace)."""
    with Xvfb(*size) as x:
        keyboard = Keyboard(x.display) if way == "key" else None
        run = Run(x, [program])
        time.sleep(max(0.0, run.started + at_s - time.monotonic()))
        began = time.monotonic()
        if keyboard:
            keyboard.press()
        else:
            run.process.send_signal(signal.SIGTERM)
        run.process.wait()
        took = 1000 * (time.monotonic() - began)
        phase = Timeline(run.events()).phase_at(int(began * 1e6))
        run.close()
        if keyboard:
            keyboard.close()
    return took, phase


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, digits=1, unit=""):
    return "-" if v is None else ("%.*f%s" % (digits, v, unit))


def main():
    for tool in ("Xvfb",):
        if not shutil.which(tool):
            print("%s is not installed" % tool)
            return 2
    anchor = os.access(FONTGLIDE, os.X_OK)
    names = [label for label, _ in PROGRAMS]
    results = {label: {"animate": {s: [] for s in SCREENS}, "first": [], "exit": []} for label in names}
    glide_results = {s: [] for s in SCREENS}
    glide_first = []
    moments = None
    for run in range(RUNS):
        print("run %d of %d" % (run + 1, RUNS), file=sys.stderr, flush=True)
        for size in SCREENS:
            for label, program in PROGRAMS:
                results[label]["animate"][size].append(animate(program, size))
            if anchor:
                glide_results[size].append(fontglide(size))
        for label, program in PROGRAMS:
            results[label]["first"].append(first_frame([program], SCREENS[-1]))
        if anchor:
            glide_first.append(first_frame([FONTGLIDE, "-root"], SCREENS[-1]))
        # Moments in every phase, as the first program's first run at
        # 1080p had them: the first cycle's scatter, glide and hold, and
        # the second's scroll-off.
        if moments is None:
            first = results[names[0]]["animate"][SCREENS[0]][0]
            timeline, began = first["timeline"], first["started"]
            moments = {}
            for phase in PHASES:
                spans = timeline.phases[phase]
                if spans:
                    a, b = spans[0]
                    moments[phase] = (a + b) / 2 / 1e6 - began
        for label, program in PROGRAMS:
            for way in ("key", "SIGTERM"):
                for phase, at in moments.items():
                    results[label]["exit"].append((way, phase, exit_time(program, way, at, SCREENS[0])))

    def row(measure, get, target, glide=None):
        cells = [get(results[label]) for label in names]
        print("| %s | %s | %s | %s |" % (measure, " | ".join(cells), glide if glide is not None else "", target))

    def anim(label_results, size, key, index=0):
        return median([r["phases"][key][index] for r in label_results["animate"][size]])

    print()
    print("Medians of %d runs; saver + X server, %% of one core." % RUNS)
    print()
    print("| measure | %s | fontglide | target |" % " | ".join(names))
    print("|---|%s---|---|" % ("---|" * len(names)))
    glide_cpu = {s: median([g["cpu"] for g in glide_results[s]]) if anchor else None for s in SCREENS}
    row("animating, 1080p", lambda r: fmt(anim(r, SCREENS[0], "animating"), 2), "below 1.0 %",
        fmt(glide_cpu[SCREENS[0]], 1))
    row("animating, 4K", lambda r: fmt(anim(r, SCREENS[1], "animating"), 2), "below 1.5 %", fmt(glide_cpu[SCREENS[1]], 1))
    row("scroll-off phase, 4K", lambda r: fmt(anim(r, SCREENS[1], "scroll-off"), 2), "below 2 %")
    row("glide frames showing a half-done move",
        lambda r: "%d of %d" % (sum(a["half"] for s in SCREENS for a in r["animate"][s]),
                               sum(a["shown"] for s in SCREENS for a in r["animate"][s])), "0")
    row("frames a second during a glide (1080p / 4K)",
        lambda r: " / ".join(fmt(median([a["rate"] for a in r["animate"][s]]), 2) for s in SCREENS), "60.0 ± 0.1")
    row("start to first frame, 4K", lambda r: fmt(median(r["first"]), 0, " ms"), "below 60 ms",
        fmt(median(glide_first), 0, " ms") if anchor else None)
    row("peak memory, 4K", lambda r: fmt(median([a["peak"] for a in r["animate"][SCREENS[1]]]), 1, " MB"),
        "below 40 MB", fmt(median([g["peak"] for g in glide_results[SCREENS[1]]]), 1, " MB") if anchor else None)
    for size in SCREENS:
        row("waiting, %dx%d: %% / wake-ups a second" % size,
            lambda r: "%s / %s" % (fmt(median([a["waiting"] for a in r["animate"][size]]), 3),
                                   fmt(median([a["woke"] for a in r["animate"][size]]), 2)), "0.000 %, 0")
    row("exit after a key or SIGTERM, worst of every phase",
        lambda r: fmt(max((e[2][0] for e in r["exit"]), default=None), 0, " ms"), "below 50 ms")
    print()
    print("Per phase (saver + X server, and the saver alone, % of one core; seconds of the phase in each run):")
    print()
    print("| screen | phase | %s |" % " | ".join(names))
    print("|---|---|%s" % ("---|" * len(names)))
    for size in SCREENS:
        for phase in PHASES + ("animating",):
            print("| %dx%d | %s | %s |" % (size + (phase, " | ".join(
                "%s, saver %s (%s s)" % (fmt(anim(results[label], size, phase), 3),
                                         fmt(anim(results[label], size, phase, 3), 3),
                                         fmt(anim(results[label], size, phase, 1), 1))
                for label in names))))
    print()
    print("To exit (1920x1080, ms, the median and the worst of %d runs; the phase the event fell in, by the "
          "run's trace):" % RUNS)
    print()
    print("| way | phase | %s |" % " | ".join(names))
    print("|---|---|%s" % ("---|" * len(names)))
    for way in ("key", "SIGTERM"):
        for phase in moments:
            cells = []
            for label in names:
                hits = [e[2] for e in results[label]["exit"] if e[0] == way and e[1] == phase]
                seen = sorted({p or "end" for _, p in hits})
                cells.append("%s, worst %s (%s)" % (fmt(median([t for t, _ in hits]), 0),
                                                     fmt(max((t for t, _ in hits), default=None), 0), ", ".join(seen)))
            print("| %s | %s | %s |" % (way, phase, " | ".join(cells)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
