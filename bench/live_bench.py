#!/usr/bin/env python3
"""The live saver's costs on private X servers (Xvfb), at 1920 x 1080 and
3840 x 2160, side by side with XScreenSaver's fontglide in the same run:
the CPU of the saver and the X server per phase of the cycle (scatter,
glide, hold, scroll-off), what waiting costs and how often it wakes, frames
a second during a glide and how many of them show a move half done, the
time from start to the first frame, peak memory, and the time to exit after
a key or SIGTERM in every phase; per phase also the saver's own share, which
shows what moves between the saver and the server. Each figure is the median
of three runs.

The programs run side by side, each on an X server of its own, so that they
share the machine's state: the saver builds; the 60 Hz reference client
(build/bench/dovrelin_x_reference), which only wakes at the display's rate
and sends one request, the floor of any live picture; and, for each saver,
a client that replays the requests the saver sent in its traced run at their
times without drawing anything (build/bench/dovrelin_x_replay). The CPU is
measured on untraced runs; the phases, frames and requests come from a
traced run of each saver before them, its times taken from the start.

    bench/live_bench.py [LABEL=]build/dovrelin [[LABEL=]other/dovrelin ...] [--quick]

The saver's phases, its frames and its half-done moves come from the trace
the host writes when DOVRELIN_TRACE names a file: a line for each read of
the screen (R), each write to it (W) and each frame presented (P). A sprite's
move is one read and then its two writes, a scatter's placing one read and
one write, and a scroll step a write of the whole desktop; a frame presented
between a move's two writes shows it half done.

Needs Xvfb and, for the anchor, Debian's xscreensaver-data-extra (fontglide)."""
import contextlib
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
CLIENTS = os.path.join(os.path.dirname(PROGRAMS[0][1]) if PROGRAMS else ".", "bench")
REFERENCE = os.path.join(CLIENTS, "dovrelin_x_reference")
REPLAY = os.path.join(CLIENTS, "dovrelin_x_replay")
RUNS = 1 if QUICK else 3
SCREENS = [(1920, 1080), (3840, 2160)]
# Past the second cycle's scroll-off and into its glide; at 1080p the first
# minute, holds and all, which is set beside the reference client.
ANIMATE_S = {SCREENS[0]: 30 if QUICK else 60, SCREENS[1]: 14 if QUICK else 26}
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
        # A state of its own: every run starts the show from the start, so
        # that a traced run's phases are the untraced one's.
        env = dict(x.env, DOVRELIN_SYSTEM_DIR=os.path.join(self.root, "system"), TMPDIR=os.path.join(self.root, "temp"),
                   XDG_STATE_HOME=os.path.join(self.root, "state"))
        for d in ("system", "temp"):
            os.makedirs(os.path.join(self.root, d), mode=0o700)
        self.trace = os.path.join(self.root, "trace") if trace else None
        self.requests = os.path.join(self.root, "requests") if trace else None
        if self.trace:
            env["DOVRELIN_TRACE"] = self.trace
            env["DOVRELIN_X_TRACE"] = self.requests
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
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
    """(seconds, [cpu ns of each], [wake-ups of each]) every step."""
    out = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        out.append((time.monotonic(), [cpu_ns(p) for p in pids], [wakeups(p) for p in pids]))
        time.sleep(STEP_S)
    return out


def of(samples, pid_index, x_index):
    """One client's samples out of a joint sampling: (seconds, [its cpu ns,
    its X server's], its wake-ups)."""
    return [(t, [c[pid_index], c[x_index]], w[pid_index]) for t, c, w in samples]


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


def share_by_phase(samples, timeline, shift_us):
    """Per phase: (% of a core of the client and its X server, wall seconds,
    wake-ups of the client, % of a core of the client alone). The samples'
    times, less `shift_us`, are the timeline's."""
    totals = {p: [0.0, 0.0, 0, 0.0] for p in PHASES}
    for (t0, c0, w0), (t1, c1, w1) in zip(samples, samples[1:]):
        phase = timeline.phase_at(int((t0 + t1) / 2 * 1e6) - shift_us)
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


def whole(samples):
    """% of a core of the client and its X server over all the samples."""
    wall = samples[-1][0] - samples[0][0]
    return 100.0 * (sum(samples[-1][1]) - sum(samples[0][1])) / 1e9 / wall


def quiet_hold(samples, timeline, shift_us):
    """What the saver's waiting costs (saver + X, % of a core) and its wake-ups a
    second, from 0.2 s into each hold to 0.1 s before its end."""
    ns = wall = woke = 0
    for a, b in timeline.phases["hold"]:
        inside = [s for s in samples if a + 200000 <= s[0] * 1e6 - shift_us <= b - 100000]
        if len(inside) > 1:
            ns += sum(inside[-1][1]) - sum(inside[0][1])
            wall += inside[-1][0] - inside[0][0]
            woke += inside[-1][2] - inside[0][2]
    return (100.0 * ns / 1e9 / wall, woke / wall) if wall else (None, None)


def animate(programs, size):
    """Each saver traced, side by side: its timeline, frames and requests;
    then each untraced beside the reference client and the replay of its
    requests, side by side: CPU per phase, waiting and peak memory."""
    seconds = ANIMATE_S[size]
    traced = {}
    with contextlib.ExitStack() as stack:
        servers = [stack.enter_context(Xvfb(*size)) for _ in programs]
        runs = [(label, Run(x, [program])) for x, (label, program) in zip(servers, programs)]
        time.sleep(seconds)
        for label, run in runs:
            run.stop()
            requests = None
            if os.path.exists(run.requests) and os.path.getsize(run.requests):
                requests = tempfile.mkstemp(prefix="dovrelin-requests-")[1]
                shutil.copyfile(run.requests, requests)
            traced[label] = (Timeline(run.events()), run.started, requests)
            run.close()
    clients = [(label, [program], label) for label, program in programs]
    if os.access(REFERENCE, os.X_OK):
        clients.append(("reference", [REFERENCE], programs[0][0]))
    if os.access(REPLAY, os.X_OK):
        clients += [("replay of " + label, [REPLAY, traced[label][2]], label) for label, _ in programs
                    if traced[label][2]]
    with contextlib.ExitStack() as stack:
        servers = [stack.enter_context(Xvfb(*size)) for _ in clients]
        runs = [Run(x, command, trace=False) for x, (_, command, _) in zip(servers, clients)]
        pids = [r.process.pid for r in runs] + [x.process.pid for x in servers]
        samples = sample(pids, seconds)
        peaks = [peak_kb(r.process.pid) for r in runs]
        for r in runs:
            r.close()
    for timeline, started, requests in traced.values():
        if requests:
            os.unlink(requests)
    out = {}
    n = len(clients)
    for i, ((label, _, phases_of), run) in enumerate(zip(clients, runs)):
        mine = of(samples, i, n + i)
        # A saver's phases are its own traced run's, a replay's those of the
        # run it replays, the reference client's the first saver's.
        timeline, started, _ = traced[phases_of]
        shift = int((run.started - started) * 1e6)
        shown, half = timeline.half_done()
        waiting, woke = quiet_hold(mine, timeline, shift)
        out[label] = dict(phases=share_by_phase(mine, timeline, shift), whole=whole(mine), shown=shown, half=half,
                          rate=timeline.glide_rate(), waiting=waiting, woke=woke, peak=peaks[i] / 1024,
                          timeline=timeline, started=started)
    return out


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
        try:
            run.process.wait(20)
            took = 1000 * (time.monotonic() - began)
        except subprocess.TimeoutExpired:
            took = None  # not ended (a key pressed before its window was there): said as such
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
    runs = {s: [] for s in SCREENS}  # per screen, per run: each client's figures
    first = {label: [] for label in names}
    exits = {label: [] for label in names}
    glide_results = {s: [] for s in SCREENS}
    glide_first = []
    moments = None
    for run in range(RUNS):
        print("run %d of %d" % (run + 1, RUNS), file=sys.stderr, flush=True)
        for size in SCREENS:
            runs[size].append(animate(PROGRAMS, size))
            if anchor:
                glide_results[size].append(fontglide(size))
        for label, program in PROGRAMS:
            first[label].append(first_frame([program], SCREENS[-1]))
        if anchor:
            glide_first.append(first_frame([FONTGLIDE, "-root"], SCREENS[-1]))
        # Moments in every phase, as the first program's first run at
        # 1080p had them: the first cycle's scatter, glide and hold, and
        # the second's scroll-off.
        if moments is None:
            one = runs[SCREENS[0]][0][names[0]]
            timeline, began = one["timeline"], one["started"]
            moments = {}
            for phase in PHASES:
                spans = timeline.phases[phase]
                if spans:
                    a, b = spans[0]
                    moments[phase] = (a + b) / 2 / 1e6 - began
        for label, program in PROGRAMS:
            for way in ("key", "SIGTERM"):
                for phase, at in moments.items():
                    exits[label].append((way, phase, exit_time(program, way, at, SCREENS[0])))

    clients = list(runs[SCREENS[0]][0].keys())
    reference = "reference" in clients

    def anim(label, size, key, index=0):
        return median([r[label]["phases"][key][index] for r in runs[size] if label in r])

    def ratio(label, other, size, get):
        """The median over the runs of one client's figure over another's, both from the same run."""
        return median([get(r[label]) / get(r[other]) for r in runs[size] if label in r and other in r and get(r[other])])

    def row(measure, get, target, glide="", ref=""):
        print("| %s | %s | %s | %s | %s |" % (measure, " | ".join(get(label) for label in names), glide, ref, target))

    glide_cpu = {s: median([g["cpu"] for g in glide_results[s]]) if anchor else None for s in SCREENS}
    print()
    print("Medians of %d runs, side by side; the client and its X server, %% of one core." % RUNS)
    print()
    print("| measure | %s | fontglide | 60 Hz reference | target |" % " | ".join(names))
    print("|---|%s---|---|---|" % ("---|" * len(names)))
    both = lambda label, key: " / ".join(fmt(anim(label, s, key), 2) for s in SCREENS)  # noqa: E731
    row("animating, 1080p / 4K", lambda label: both(label, "animating"), "below 0.9 % at 1080p",
        " / ".join(fmt(glide_cpu[s], 1) for s in SCREENS), both("reference", "animating") if reference else "")
    row("scroll-off, 4K", lambda label: fmt(anim(label, SCREENS[1], "scroll-off"), 2), "below 1.5 %")
    minute = SCREENS[0]
    row("the first %d s at 1080p, holds included, against the 60 Hz client" % ANIMATE_S[minute],
        lambda label: "%s (%s x)" % (fmt(median([r[label]["whole"] for r in runs[minute]]), 2),
                                     fmt(ratio(label, "reference", minute, lambda c: c["whole"]), 2)
                                     if reference else "-"),
        "at most 1.0 x", "", fmt(median([r["reference"]["whole"] for r in runs[minute]]), 2) if reference else "")
    row("the same requests replayed, no drawing: animating 1080p / 4K (saver / replay)",
        lambda label: " / ".join("%s (%s x)" % (fmt(anim("replay of " + label, s, "animating"), 2),
                                                fmt(ratio(label, "replay of " + label, s,
                                                          lambda c: c["phases"]["animating"][0]), 2))
                                 if "replay of " + label in clients else "-" for s in SCREENS), "")
    row("glide frames showing a half-done move",
        lambda label: "%d of %d" % (sum(r[label]["half"] for s in SCREENS for r in runs[s]),
                                    sum(r[label]["shown"] for s in SCREENS for r in runs[s])), "0")
    row("frames a second during a glide (1080p / 4K)",
        lambda label: " / ".join(fmt(median([r[label]["rate"] for r in runs[s]]), 2) for s in SCREENS), "60.0 ± 0.1")
    row("start to first frame, 4K", lambda label: fmt(median(first[label]), 0, " ms"), "below 60 ms",
        fmt(median(glide_first), 0, " ms") if anchor else "")
    row("peak memory, 4K", lambda label: fmt(median([r[label]["peak"] for r in runs[SCREENS[1]]]), 1, " MB"),
        "below 40 MB", fmt(median([g["peak"] for g in glide_results[SCREENS[1]]]), 1, " MB") if anchor else "")
    for size in SCREENS:
        row("waiting, %dx%d: %% / wake-ups a second" % size,
            lambda label: "%s / %s" % (fmt(median([r[label]["waiting"] for r in runs[size]]), 3),
                                       fmt(median([r[label]["woke"] for r in runs[size]]), 2)), "0.000 %, 0")
    row("exit after a key or SIGTERM, worst of every phase",
        lambda label: fmt(max((e[2][0] for e in exits[label] if e[2][0] is not None), default=None), 0, " ms") +
        "".join(", %d not ended in 20 s" % n for n in [sum(e[2][0] is None for e in exits[label])] if n),
        "below 50 ms")
    print()
    print("Per phase (the client and its X server, and the client alone, % of one core; seconds of the phase in "
          "each run). A replay's phases are those of the run it replays, the reference client's the first saver's:")
    print()
    print("| screen | phase | %s |" % " | ".join(clients))
    print("|---|---|%s" % ("---|" * len(clients)))
    for size in SCREENS:
        for phase in PHASES + ("animating",):
            print("| %dx%d | %s | %s |" % (size + (phase, " | ".join(
                "%s, alone %s (%s s)" % (fmt(anim(label, size, phase), 3), fmt(anim(label, size, phase, 3), 3),
                                         fmt(anim(label, size, phase, 1), 1))
                for label in clients))))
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
                hits = [e[2] for e in exits[label] if e[0] == way and e[1] == phase]
                seen = sorted({p or "end" for _, p in hits})
                times = [t for t, _ in hits if t is not None]
                cells.append("%s, worst %s (%s)" % (fmt(median(times), 0), fmt(max(times, default=None), 0),
                                                     ", ".join(seen)))
            print("| %s | %s | %s |" % (way, phase, " | ".join(cells)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
