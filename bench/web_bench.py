#!/usr/bin/env python3
"""The web page's costs beside the desktop's, on this machine: the pace (how
long the first quotation, the credits, takes to assemble in headless
Chromium against the headless host's virtual clock: the same to within 1 %)
and the CPU while the characters glide at 1920 x 1080 (Chromium, all of its
processes, against the SDL2 build and its X server on Xvfb, the same screen:
within 3x), with the frames and the timer's wake-ups a second. Chromium runs
two ways: headless with software compositing (--disable-gpu), and in a
window of its full size on Xvfb with its own defaults (as a user's browser
runs; with no GPU here it composites in software too), the X server's CPU
counted as for SDL2. Beside each, in the same run, its floor: what it spends
on a page that only changes a small canvas 60 times a second, as the 60 Hz
reference X client is the desktop's. Each figure is the median of three
runs; the page and the SDL2 build are measured in turn.

    bench/web_bench.py build-web/dovrelin.html build/dovrelin [--quick]

The page's phases come from the host's trace (DOVRELIN_TRACE), which the
page writes into its memory when a script before it asks, as the live
benchmark (live_bench.py) reads the desktop's (the trace costs the page no
measurable CPU). Every run starts the show at its start (?from-start)."""
import contextlib
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from chromium import Chromium, missing  # noqa: E402
from harness import Xvfb  # noqa: E402
import live_bench  # noqa: E402

QUICK = "--quick" in sys.argv
ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
RUNS = 1 if QUICK else 3
SCREEN = (1920, 1080)
ANIMATE_S = 14 if QUICK else 26
# How Chromium runs: (name, whether in a window on Xvfb).
BROWSERS = (("headless Chromium", False), ("Chromium on Xvfb", True))
# Counts the page's timers: each is one sleep of the program.
COUNT_TIMERS = ("window.dovrelinTimers = 0; (function (set) { window.setTimeout = function (f, ms) {"
                " window.dovrelinTimers++; return set(f, ms); }; })(window.setTimeout);")


def assembly_us(events):
    """From the first write to the last before the first pause of a second:
    the credits' assembly."""
    writes = [t for kind, t, _ in events if kind == "W"]
    last = writes[0]
    for t in writes[1:]:
        if t - last > 1000000:
            break
        last = t
    return last - writes[0]


def parse(trace):
    out = []
    for line in trace.splitlines():
        fields = line.split()
        out.append((fields[0], int(fields[1]), tuple(int(v) for v in fields[2:]) or None))
    return out


def headless_assembly(program):
    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, DOVRELIN_TRACE=os.path.join(d, "trace"))
        subprocess.run([program, "--headless", "--cycles", "1"], env=env, check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(d, "trace")) as f:
            return assembly_us(parse(f.read()))


def traced_page(browser, page_url, size):
    page = browser.page(*size)
    page.before_load("window.dovrelinEnvironment = {DOVRELIN_TRACE: '/trace'};" + COUNT_TIMERS)
    page.open(page_url)
    return page


def page_trace(page):
    page.key()
    page.exit(30)
    return parse(page.evaluate("dovrelinReadFile('/trace')"))


def page_assembly(page_url):
    with Chromium() as browser:
        page = traced_page(browser, page_url, (640, 480))
        page.picture(60)
        return assembly_us(page_trace(page))


@contextlib.contextmanager
def browser_at(headed):
    """A browser as BROWSERS names it, and the processes besides its own
    whose CPU is its (the X server it draws on)."""
    if not headed:
        with Chromium() as browser:
            yield browser, []
        return
    with Xvfb(*SCREEN) as x, Chromium(x=x) as browser:
        yield browser, [x.process.pid]


def descendants(pid):
    """The process and every process under it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def page_animate(page_url, headed):
    """CPU per phase of the whole browser, frames a second while gliding and
    the timer's wake-ups a second, from one traced run at SCREEN."""
    with browser_at(headed) as (browser, beside):
        page = traced_page(browser, page_url, SCREEN)
        page.picture(60)  # the page is up: every process is there
        # The page's clock, as this process's monotonic one.
        origin_ms = page.evaluate("performance.timeOrigin")
        to_monotonic_us = (origin_ms / 1000 - (time.time() - time.monotonic())) * 1e6
        pids = descendants(browser.process.pid) + beside
        samples = []
        timers = []
        end = time.monotonic() + ANIMATE_S
        while time.monotonic() < end:
            samples.append((time.monotonic(), [sum(live_bench.cpu_ns(p) for p in pids)], 0))
            # The page is asked seldom: each question costs the browser too.
            if len(samples) % 20 == 1:
                timers.append((time.monotonic(), page.evaluate("window.dovrelinTimers")))
            time.sleep(live_bench.STEP_S)
        events = [(k, int(t + to_monotonic_us), r) for k, t, r in page_trace(page)]
    timeline = live_bench.Timeline(events)
    figures = live_bench.share_by_phase(samples, timeline, 0)
    woke = [(b[1] - a[1]) / (b[0] - a[0]) for a, b in zip(timers, timers[1:])
            if timeline.phase_at(int(a[0] * 1e6)) == timeline.phase_at(int(b[0] * 1e6)) == "glide"]
    return dict(glide=figures["glide"][0], rate=timeline.glide_rate(), woke=statistics.median(woke) if woke else None)


# Chromium's own cost of a frame: a page that changes 20 x 20 pixels of a
# small canvas 60 times a second, and does nothing else; its canvas opaque,
# as the saver's is.
FLOOR_PAGE = """<!DOCTYPE html><html><body style="margin:0;background:#000">
<canvas id="dovrelin" width="320" height="240"></canvas><script>
const context = document.getElementById("dovrelin").getContext("2d", {alpha: false});
const image = context.createImageData(20, 20);
let n = 0;
function tick() {
  image.data.fill(n & 255);
  context.putImageData(image, (n * 13) % 300, (n * 7) % 220);
  n++;
  setTimeout(tick, 16);
}
tick();
</script></body></html>"""


def floor_cpu(headed):
    """% of one core that the browser spends on the floor page, over 5 s."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "floor.html")
        with open(path, "w") as f:
            f.write(FLOOR_PAGE)
        with browser_at(headed) as (browser, beside):
            page = browser.page(*SCREEN)
            page.open("file://" + path)
            time.sleep(2)
            pids = descendants(browser.process.pid) + beside
            a, t0 = sum(live_bench.cpu_ns(p) for p in pids), time.monotonic()
            time.sleep(5)
            b, t1 = sum(live_bench.cpu_ns(p) for p in pids), time.monotonic()
    return 100.0 * (b - a) / 1e9 / (t1 - t0)


def median(values):
    return live_bench.median(values)


def main():
    if len(ARGS) != 2:
        print(__doc__)
        return 2
    page_url = "file://" + os.path.abspath(ARGS[0]) + "?from-start"
    program = os.path.abspath(ARGS[1])
    if missing():
        print(missing())
        return 2
    headless = headless_assembly(program)
    paces, desktops, references = [], [], []
    pages = {name: [] for name, _ in BROWSERS}
    floors = {name: [] for name, _ in BROWSERS}
    for run in range(RUNS):
        print("run %d of %d" % (run + 1, RUNS), file=sys.stderr, flush=True)
        paces.append(page_assembly(page_url))
        for name, headed in BROWSERS:
            pages[name].append(page_animate(page_url, headed))
            floors[name].append(floor_cpu(headed))
        desktop = live_bench.animate([("dovrelin", program)], SCREEN)
        desktops.append(desktop["dovrelin"]["phases"]["glide"][0])
        if "reference" in desktop:
            references.append(desktop["reference"]["phases"]["glide"][0])
    desktop_glide = median(desktops)
    off = [100.0 * (p - headless) / headless for p in paces]
    fmt = live_bench.fmt

    def each(get):
        return " | ".join(get(name) for name, _ in BROWSERS)
    glide = {name: median([p["glide"] for p in pages[name]]) for name, _ in BROWSERS}
    floor = {name: median(floors[name]) for name, _ in BROWSERS}
    reference = median(references)
    print()
    print("Medians of %d runs on this machine (%d cores). The credits' assembly, 640x480: %.3f s in headless "
          "Chromium (%+.2f %%, worst %+.2f %%) against %.3f s on the headless host; target within 1 %%." % (
              RUNS, os.cpu_count(), median(paces) / 1e6, median(off), max(off, key=abs), headless / 1e6))
    print()
    print("| while gliding, %dx%d | %s | SDL2 + Xvfb |" % (SCREEN + (each(lambda n: n),)))
    print("|---|%s---|" % ("---|" * len(BROWSERS)))
    print("| CPU, %% of one core | %s | %s |" % (each(lambda n: fmt(glide[n], 2)), fmt(desktop_glide, 2)))
    print("| the floor: a canvas changed 60 times a second (desktop: the 60 Hz reference client) | %s | %s |" % (
        each(lambda n: fmt(floor[n], 2)), fmt(reference, 2)))
    print("| the page's own, over the floor | %s | %s |" % (
        each(lambda n: fmt(None if glide[n] is None else glide[n] - floor[n], 2)),
        fmt(None if reference is None or desktop_glide is None else desktop_glide - reference, 2)))
    if desktop_glide:
        print("| ratio to SDL2 (target: below 3x) | %s | |" % each(
            lambda n: "-" if glide[n] is None else "%.2fx" % (glide[n] / desktop_glide)))
        print("| the floor alone, ratio to SDL2 | %s | |" % each(lambda n: "%.2fx" % (floor[n] / desktop_glide)))
    print("| frames a second (target 60) | %s | |" % each(
        lambda n: fmt(median([p["rate"] for p in pages[n]]), 1)))
    print("| the page's timers a second (about 60) | %s | |" % each(
        lambda n: fmt(median([p["woke"] for p in pages[n]]), 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
