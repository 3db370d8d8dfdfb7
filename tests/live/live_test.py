#!/usr/bin/env python3
"""The saver on a real X server (a private Xvfb): standalone on the screen,
in a window that another program gives it, as XScreenSaver runs it, and the
About box. Usage: live_test.py DOVRELIN TEST_WINDOW WINDOW_GOES_FIRST"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Xvfb, check, result, wait_for  # noqa: E402

SKIP = 77
NEON = (255, 0, 102)  # the credits' English lines
BINARY, WINDOW_TOOL, WINDOW_GOES_FIRST = sys.argv[1], sys.argv[2], sys.argv[3]
# Input is read within a frame or two of its coming (some 10 ms on a plain
# build, under 200 ms under the sanitizers), not at the back end's upkeep
# once a second.
QUICK_END_S = 0.3


def took_text(took):
    return "not ended in 2 s" if took is None else "%.0f ms" % (took * 1000)


def count(rgb, colour, rows=None, width=None):
    """How many pixels have this colour (in the rows given, if any)."""
    data = rgb if rows is None else rgb[rows[0] * width * 3:rows[1] * width * 3]
    target = bytes(colour)
    return sum(1 for i in range(0, len(data) - 2, 3) if data[i:i + 3] == target)


def dark(rgb, rows, width):
    data = rgb[rows[0] * width * 3:rows[1] * width * 3]
    return not any(data)


class Saver:
    """One run of the saver, with folders of its own."""

    def __init__(self, x, args, env=None, beside=None):
        self.root = tempfile.mkdtemp(prefix="dovrelin-live-")
        if beside:  # the same folders as another run
            self.system, self.temp = beside.system, beside.temp
        else:
            self.system, self.temp = os.path.join(self.root, "system"), os.path.join(self.root, "temp")
            os.mkdir(self.system, 0o700)
            os.mkdir(self.temp, 0o700)
        # A place of its own for where the show stops: each run starts at the
        # start unless a test gives it one.
        environment = dict(x.env, DOVRELIN_SYSTEM_DIR=self.system, TMPDIR=self.temp,
                           XDG_STATE_HOME=os.path.join(self.root, "state"))
        environment.update(env or {})
        self.err = open(os.path.join(self.root, "err"), "w+")
        self.process = subprocess.Popen([BINARY] + args, env=environment, stdout=self.err, stderr=self.err)

    def running(self):
        return self.process.poll() is None

    def ended_within(self, seconds):
        try:
            self.process.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def took_to_end(self, seconds):
        """Seconds until it ended, or None when it had not within `seconds`."""
        start = time.monotonic()
        return time.monotonic() - start if self.ended_within(seconds) else None

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()

    def left(self):
        """Files the run left behind."""
        return [os.path.join(d, f) for d in (self.system, self.temp) for f in os.listdir(d)]

    def output(self):
        self.err.seek(0)
        return self.err.read()


def standalone():
    with Xvfb(1280, 960) as x:
        x.run("xdotool", "mousemove", "640", "480")
        saver = Saver(x, [])
        try:
            # Paced as the display cost model says: while the first English
            # characters arrive, the rest still lie in the scatter band.
            first = []
            check(wait_for(lambda: first.append(x.shot()[2]) or count(first[-1], NEON) > 0, 20) and
                  not dark(first[-1], (960 - 120, 960), 1280),
                  "standalone: paced, the scatter band still full as the first line forms")
            check(wait_for(lambda: count(x.shot()[2], NEON) > 1000, 20), "standalone: the credits appear in their colour")
            geometry = x.run("xdotool", "search", "--name", "^Dovrelin$", "getwindowgeometry").stdout
            check("Position: 0,0" in geometry and "Geometry: 1280x960" in geometry,
                  "standalone: the window covers the X screen (%s)" % " ".join(geometry.split()))
            # Assembled: the scatter band (the lowest eighth) is black again.
            previous = None
            for _ in range(60):
                _, _, rgb = x.shot()
                if rgb == previous:
                    break
                previous = rgb
                time.sleep(0.3)
            check(rgb == previous and dark(rgb, (960 - 120, 960), 1280), "standalone: after assembly the bottom band is black")
            # A second copy on the same display ends at once, and says why in one line.
            said = "dovrelin: another copy already shows the saver on this screen\n"
            second = Saver(x, [], beside=saver)
            check(second.ended_within(10) and second.process.returncode == 0 and saver.running() and
                  second.output() == said, "standalone: a second copy on the same display ends at once (%r)" % second.output())
            number = x.env["DISPLAY"].lstrip(":")
            for spelling in (":%s.0" % number, "unix:%s" % number):
                other = Saver(x, [], env={"DISPLAY": spelling}, beside=saver)
                check(other.ended_within(10) and other.process.returncode == 0 and saver.running() and
                      other.output() == said, "standalone: a copy on the same display spelt %s ends at once" % spelling)
            x.run("xdotool", "key", "space")
            took = saver.took_to_end(2)
            check(took is not None and took <= QUICK_END_S and saver.process.returncode == 0,
                  "standalone: a key press ends it at once with exit 0 (%s)" % took_text(took))
            check(saver.left() == [], "standalone: no file left (%s)" % saver.left())
        finally:
            saver.stop()

        x.run("xdotool", "mousemove", "640", "480")
        saver = Saver(x, ["--speed", "4"])
        try:
            check(wait_for(lambda: count(x.shot()[2], NEON) > 0, 20), "mouse: the saver runs")
            x.run("xdotool", "mousemove", "641", "481")  # the same emulated pixel at x2
            time.sleep(1)
            check(saver.running(), "mouse: a move inside one emulated pixel is no move")
            x.run("xdotool", "mousemove", "700", "700")
            took = saver.took_to_end(2)
            check(took is not None and took <= QUICK_END_S and saver.process.returncode == 0,
                  "mouse: a move away ends it at once (%s)" % took_text(took))
            check(saver.left() == [], "mouse: no file left")
        finally:
            saver.stop()


def scaled(rgb, width, height, view, screen):
    """A picture of width x height shown in `view` (x, y, w, h) of a black
    screen, each real pixel the emulated one under it (nearest pixel)."""
    vx, vy, vw, vh = view
    sw, sh = screen
    columns = [(x * width // vw) * 3 for x in range(vw)]
    rows, made = [], {}
    for y in range(sh):
        if y < vy or y >= vy + vh:
            rows.append(bytes(sw * 3))
            continue
        source = (y - vy) * height // vh
        if source not in made:
            line = rgb[source * width * 3:(source + 1) * width * 3]
            made[source] = bytes(vx * 3) + b"".join(line[c:c + 3] for c in columns) + bytes((sw - vx - vw) * 3)
        rows.append(made[source])
    return b"".join(rows)


class Cover:
    """A window laid over part of the screen until it is taken away."""

    def __init__(self, x, width, height, left, top):
        self.process = subprocess.Popen([WINDOW_TOOL] + [str(v) for v in (width, height, left, top)], env=x.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.process.stdout.readline()  # shown

    def remove(self):
        self.process.stdin.write("destroy\n")
        self.process.stdin.flush()
        self.process.stdout.readline()
        self.process.stdin.close()
        self.process.wait()


def headless(cycle, desktop, view, screen):
    """The headless snapshot of a cycle's quotation, as the screen shows it."""
    folder = tempfile.mkdtemp(prefix="dovrelin-live-")
    try:
        os.mkdir(os.path.join(folder, "system"), 0o700)
        env = dict(os.environ, DOVRELIN_SYSTEM_DIR=os.path.join(folder, "system"))
        subprocess.run([BINARY, "--headless", "--snapshot", folder, "--cycles", str(cycle), "--speed", "0",
                        "--size", "%dx%d" % desktop], env=env, check=True, timeout=60)
        png = os.path.join(folder, "cycle-%04d.png" % cycle)
        rgb = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True).stdout
        return scaled(rgb, desktop[0], desktop[1], view, screen)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def same_as_headless():
    """What the screen shows once the first quotation stands equals the
    headless snapshot of it: scaled by the X server at a whole factor (x3,
    and x3 with a column left black), at x2 (small frames scaled by the
    program onto the window alone, the server's copy brought up to date
    before it is scrolled), and through SDL's window surface at another;
    and so does the second, which comes after the first has scrolled away,
    as the screen moved it."""
    cases = [
        ("x2", (1280, 960), [], (640, 480), (0, 0, 1280, 960), 1),
        ("x3", (1920, 1440), [], (640, 480), (0, 0, 1920, 1440), 1),
        ("x3, a black column", (2560, 1440), [], (853, 480), (0, 0, 2559, 1440), 1),
        ("fit, x2.25", (1920, 1080), ["--size", "640x480", "--scale", "fit"], (640, 480), (240, 0, 1440, 1080), 1),
        ("x2, after a scroll", (1280, 960), [], (640, 480), (0, 0, 1280, 960), 2),
        ("x3, after a scroll", (1920, 1440), [], (640, 480), (0, 0, 1920, 1440), 2),
        ("fit, x2.25, after a scroll", (1920, 1080), ["--size", "640x480", "--scale", "fit"], (640, 480),
         (240, 0, 1440, 1080), 2),
    ]
    for name, screen, args, desktop, view, cycle in cases:
        expected = headless(cycle, desktop, view, screen)
        # A white root, so that what the saver leaves undrawn shows.
        with Xvfb(*screen, "-wr") as x:
            saver = Saver(x, ["--speed", "8"] + args)
            try:
                shots = [None]
                if cycle == 1:
                    still = wait_for(lambda: shots.append(x.shot()[2]) or (shots[-1] == shots[-2] and
                                                                          bytes(NEON) in shots[-1]), 30, 0.4)
                else:
                    still = wait_for(lambda: shots.append(x.shot()[2]) or shots[-1] == expected, 60, 0.4)
                check(still and shots[-1] == expected, "%s: the live picture equals the headless snapshot" % name)
                if name == "x3":
                    # A window laid over the picture and taken away again
                    # leaves it whole: what it uncovers is drawn anew.
                    Cover(x, 800, 400, 560, 500).remove()
                    check(wait_for(lambda: x.shot()[2] == expected, 2, 0.2),
                          "%s: what a window covered is drawn again once it is gone" % name)
            finally:
                saver.stop()


def covered_while_scrolling():
    """A window laid across the standing picture at x3 and left there while
    it scrolls away: what the screen shows around it is the next quotation,
    as the headless snapshot has it, with nothing of the first left behind
    (a scroll copied within the window would read the covered part, which
    the server does not keep); and once the window goes, all of it is."""
    width, height = 1920, 1440
    row = width * 3
    expected = headless(2, (640, 480), (0, 0, width, height), (width, height))
    with Xvfb(width, height) as x:
        saver = Saver(x, ["--speed", "4"])
        try:
            shots = [None]
            wait_for(lambda: shots.append(x.shot()[2]) or (shots[-1] == shots[-2] and bytes(NEON) in shots[-1]), 30,
                     0.4)
            standing = shots[-1]
            lit = [y for y in range(height) if any(standing[y * row:(y + 1) * row])]
            # A band across the middle of the lines, which the scroll carries
            # up and out from under it.
            top = (lit[0] + lit[-1]) // 2 - 60
            bottom = top + 120
            cover = Cover(x, width, bottom - top, 0, top)
            around = lambda rgb: rgb[:top * row] + rgb[bottom * row:]  # noqa: E731
            check(wait_for(lambda: around(x.shot()[2]) == around(expected), 60, 0.4),
                  "x3, covered while scrolling: around the window the picture equals the headless snapshot")
            cover.remove()
            check(wait_for(lambda: x.shot()[2] == expected, 2, 0.2),
                  "x3, covered while scrolling: the whole picture equals it once the window is gone")
        finally:
            saver.stop()


def first_lit_row(rgb, width):
    row = width * 3
    return next((y for y in range(len(rgb) // row) if any(rgb[y * row:(y + 1) * row])), None)


def scroll_moves_the_picture():
    """While the picture scrolls away at x2 (small frames went onto the
    window alone, the server's copy of them brought up to date only before
    it is scrolled), what the screen shows is the standing picture moved
    up: no letter of the last glides missing from it or left where it
    was."""
    width, height = 1280, 960
    row = width * 3
    with Xvfb(width, height) as x:
        saver = Saver(x, ["--speed", "1"])  # a scroll long enough for a slow shot or two
        try:
            shots = [None]
            wait_for(lambda: shots.append(x.shot()[2]) or (shots[-1] == shots[-2] and bytes(NEON) in shots[-1]), 30,
                     0.2)
            standing = shots[-1]
            top = first_lit_row(standing, width)
            moved = []  # each shot of the scroll whose top line is still whole on the screen
            deadline = time.time() + 20
            while time.time() < deadline and len(moved) < 4:
                shot = x.shot()[2]
                lit = first_lit_row(shot, width)
                if lit is None and moved:
                    break
                if shot != standing and lit and lit < top:
                    d = top - lit
                    moved.append(shot[:(height - d) * row] == standing[d * row:])
            # A shot taken while a frame is half sent may show neither; the
            # fault shows in every frame of the scroll.
            check(any(moved), "x2: the scrolling picture is the standing one moved up (%d of %d shots)" %
                  (sum(moved), len(moved)))
        finally:
            saver.stop()


def windowed():
    with Xvfb(1280, 960) as x:
        saver = Saver(x, ["--window", "--speed", "4"])
        try:
            check(wait_for(lambda: "Geometry: 640x480" in x.run("xdotool", "search", "--name", "^Dovrelin$",
                                                              "getwindowgeometry").stdout, 10),
                  "--window: a window of the desktop's size (640 x 480 on 1280 x 960)")
            saver.process.send_signal(signal.SIGTERM)
            check(saver.ended_within(2) and saver.process.returncode == 0 and saver.left() == [],
                  "--window: SIGTERM ends it cleanly")
        finally:
            saver.stop()


def embedded():
    with Xvfb(1280, 960) as x:
        windows = [subprocess.Popen([WINDOW_TOOL] + size, env=x.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    text=True) for size in (["640", "480", "0", "0"], ["320", "240", "700", "0"])]
        ids = [int(w.stdout.readline()) for w in windows]
        absent = Saver(x, ["-window-id", hex(max(ids) + 0x100000)])
        check(absent.ended_within(10) and absent.process.returncode == 2 and "there is no window" in absent.output()
              and absent.left() == [], "-window-id of no window: one line, exit 2 (%s)" % absent.output().strip())
        first = Saver(x, ["-window-id", hex(ids[0]), "--speed", "4"])
        second = Saver(x, ["-root", "--speed", "4"], env={"XSCREENSAVER_WINDOW": hex(ids[1])})
        try:
            check(wait_for(lambda: count(x.shot(ids[0])[2], NEON) > 500, 20), "-window-id: drawn in that window")
            check(wait_for(lambda: count(x.shot(ids[1])[2], NEON) > 50, 20) and second.running(),
                  "--root with XSCREENSAVER_WINDOW: drawn in that window, beside the other copy")
            _, _, outside = x.shot()
            check(count(outside, NEON, (500, 960), 1280) == 0, "embedded: nothing drawn outside the two windows")
            x.run("xdotool", "mousemove", "100", "100", "mousemove", "300", "300", "key", "space")
            time.sleep(0.5)
            check(first.running() and second.running(), "embedded: input does not end the saver")
            first.process.send_signal(signal.SIGTERM)
            check(first.ended_within(2) and first.process.returncode == 0, "embedded: SIGTERM ends it with exit 0")
            check(first.left() == [], "embedded: no file left after SIGTERM (%s)" % first.left())
            windows[1].stdin.write("destroy\n")
            windows[1].stdin.flush()
            check(second.ended_within(3) and second.process.returncode == 0,
                  "embedded: the window's end ends the saver cleanly (%s)" % second.output().strip())
            check(second.left() == [], "embedded: no file left after the window went (%s)" % second.left())
        finally:
            for s in (first, second):
                s.stop()
            for w in windows:
                w.stdin.close()
                w.wait()


def early_window_end():
    # XScreenSaver may take its window away at any moment, the first ones too:
    # the saver ends cleanly whenever it goes, never with an X error.
    with Xvfb(640, 480) as x:
        codes = []
        left = []
        for i in range(24):
            window = subprocess.Popen([WINDOW_TOOL, "320", "240"], env=x.env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True)
            wid = int(window.stdout.readline())
            saver = Saver(x, ["-window-id", hex(wid)])
            time.sleep((i % 6) * 0.01)
            window.stdin.write("destroy\n")
            window.stdin.flush()
            saver.ended_within(10)
            saver.stop()
            codes.append(saver.process.returncode)
            left += saver.left()
            window.stdin.close()
            window.wait()
        check(all(c in (0, 2) for c in codes) and left == [],
              "a window gone 0 to 50 ms after the start: every run ends cleanly (%s), nothing left" % codes)
        # Gone just as SDL takes it over, after the saver's own look: SDL
        # then sizes the window from a request that failed.
        window = subprocess.Popen([WINDOW_TOOL, "320", "240"], env=x.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        wid = int(window.stdout.readline())
        # The sanitizers' runtime would refuse to come after the loaded library.
        asan = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        saver = Saver(x, ["-window-id", hex(wid)], env={"LD_PRELOAD": WINDOW_GOES_FIRST, "ASAN_OPTIONS": asan})
        ended = saver.ended_within(10)
        saver.stop()
        window.stdin.close()
        window.wait()
        check(ended and saver.process.returncode == 2 and
              saver.output() == "dovrelin: there is no window %s to draw into\n" % hex(wid) and saver.left() == [],
              "a window gone as SDL takes it: one line, exit 2 (%s), nothing left" % saver.output().strip())


def embedded_gone_while_drawing():
    """A window the server scales into, destroyed while frames go to it
    (the glide sends one every 16 ms): the saver ends cleanly each time."""
    with Xvfb(1280, 960) as x:
        for attempt in range(3):
            window = subprocess.Popen([WINDOW_TOOL, "640", "480", "0", "0"], env=x.env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True)
            wid = int(window.stdout.readline())
            saver = Saver(x, ["-window-id", hex(wid)])
            try:
                wait_for(lambda: count(x.shot(wid)[2], NEON) > 100, 20)
                window.stdin.write("destroy\n")
                window.stdin.flush()
                check(saver.ended_within(3) and saver.process.returncode == 0 and saver.left() == [],
                      "embedded, x1: the window destroyed mid-glide ends the saver cleanly, time %d (%s)"
                      % (attempt + 1, saver.output().strip()))
            finally:
                saver.stop()
                window.stdin.close()
                window.wait()


def wayland():
    """SDL's own Wayland driver, on weston nested in the private X server."""
    if not shutil.which("weston"):
        print("skipped: Wayland: weston is not installed")
        return
    with Xvfb(1280, 960) as x:
        runtime = tempfile.mkdtemp(prefix="dovrelin-wayland-")
        compositor = subprocess.Popen(["weston", "--backend=x11-backend.so", "--socket=dovrelin-test", "--width=1280",
                                       "--height=960"], env=dict(x.env, XDG_RUNTIME_DIR=runtime),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_for(lambda: os.path.exists(os.path.join(runtime, "dovrelin-test")), 10):
                check(False, "Wayland: weston starts")
                return
            x.run("xdotool", "mousemove", "640", "480")
            # Under the sanitizers: the client libraries SDL loads for Wayland
            # (libdecor, libwayland, the EGL driver, unloaded at exit and so
            # unnamed) keep memory past the end; the program's own is checked
            # in every other case.
            quiet = {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
            saver = Saver(x, ["--speed", "4"], env={"WAYLAND_DISPLAY": "dovrelin-test", "XDG_RUNTIME_DIR": runtime,
                                                    "DISPLAY": "", **quiet})
            try:
                check(wait_for(lambda: count(x.shot()[2], NEON) > 1000, 20), "Wayland: the credits appear")
                x.run("xdotool", "mousemove", "641", "481")
                time.sleep(1)
                check(saver.running(), "Wayland: the pointer's first report is where the cursor stands")
                x.run("xdotool", "key", "space")
                check(saver.ended_within(2) and saver.process.returncode == 0 and saver.left() == [],
                      "Wayland: a key press ends it, nothing left (%s)" % saver.output().strip())
            finally:
                saver.stop()
        finally:
            compositor.terminate()
            compositor.wait()
            shutil.rmtree(runtime, ignore_errors=True)


def about_box():
    with Xvfb(800, 600) as x:
        saver = Saver(x, ["/c"])
        try:
            # SDL names its box in UTF-8 only, which xdotool's search does not read.
            def box():
                tree = x.run("xwininfo", "-root", "-tree").stdout
                return next((line.split()[0] for line in tree.splitlines() if '"Dovrelin"' in line), "")
            check(wait_for(lambda: box() != "", 10), "About box: a box captioned Dovrelin is shown")
            x.run("xdotool", "windowfocus", "--sync", box())
            x.run("xdotool", "key", "Return")
            check(saver.ended_within(5) and saver.process.returncode == 0, "About box: Return closes it, exit 0")
        finally:
            saver.stop()
        # A box no one answers (no window manager, no user) ends with the program.
        saver = Saver(x, ["/c"])
        try:
            check(wait_for(lambda: box() != "", 10), "About box again")
            saver.process.send_signal(signal.SIGTERM)
            check(saver.ended_within(5) and wait_for(lambda: box() == "", 5),
                  "About box: SIGTERM takes the box away and ends the program")
        finally:
            saver.stop()


def server_trouble():
    # The X server dies under the saver: its files go with it, one line, exit 2.
    with Xvfb(800, 600) as x:
        saver = Saver(x, ["--speed", "4"])
        try:
            check(wait_for(lambda: count(x.shot()[2], NEON) > 0, 60), "server gone: the saver runs")
            x.process.kill()
            x.process.wait()
            out = saver.output().strip() if saver.ended_within(5) else ""
            check(saver.process.returncode == 2 and "went away" in out and "\n" not in out,
                  "server gone: one line, exit 2 (%r)" % out)
            check(saver.left() == [], "server gone: no file left (%s)" % saver.left())
        finally:
            saver.stop()
    # A server that stops answering does not keep SIGTERM from ending the saver.
    with Xvfb(800, 600) as x:
        saver = Saver(x, ["--speed", "4"])
        try:
            check(wait_for(lambda: count(x.shot()[2], NEON) > 0, 60), "server hung: the saver runs")
            x.process.send_signal(signal.SIGSTOP)
            saver.process.send_signal(signal.SIGTERM)
            check(saver.ended_within(5), "server hung: SIGTERM still ends the saver")
            check(saver.left() == [], "server hung: no file left (%s)" % saver.left())
        finally:
            x.process.send_signal(signal.SIGCONT)
            saver.stop()


def sixteen_bits():
    # A screen of 16-bit pixels: the frame is converted in a canvas of its
    # own and copied to the window, the credits in their colour as near as
    # 16 bits come.
    with Xvfb(800, 600, "-screen", "0", "800x600x16") as x:
        saver = Saver(x, ["--speed", "8"])
        try:
            def neon():
                rgb = x.shot()[2]
                return sum(1 for i in range(0, len(rgb) - 2, 3)
                           if rgb[i] >= 240 and rgb[i + 1] <= 8 and 90 <= rgb[i + 2] <= 110)
            check(wait_for(lambda: neon() > 500, 30), "16-bit screen: the credits appear in their colour")
        finally:
            saver.stop()


def few_descriptors():
    # Out of file descriptors (ulimit -n): the system's reason, not "no display".
    import resource
    with open(BINARY, "rb") as f:
        if b"__asan_init" in f.read():
            # The sanitizers' own checks need descriptors of their own (a
            # pipe to test that memory can be read): out of them they fail.
            print("skipped: ulimit -n under the sanitizers, whose checks need descriptors of their own", flush=True)
            return
    with Xvfb(800, 600) as x:
        for limit in (5, 7):
            folders = tempfile.mkdtemp(prefix="dovrelin-live-")
            env = dict(x.env, DOVRELIN_SYSTEM_DIR=os.path.join(folders, "system"), TMPDIR=folders)
            run = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=30,
                                 preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit)))
            line = run.stderr.strip()
            check(run.returncode == 2 and "\n" not in line and "Too many open files" in line and
                  os.listdir(folders) == [], "ulimit -n %d: the system's reason, one line, exit 2 (%r)" % (limit, line))
            shutil.rmtree(folders)


def no_display():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=30)
    line = run.stderr.strip()
    check(run.returncode == 2 and "\n" not in line and all(o in line for o in ("--headless", "--snapshot", "--record")),
          "no display: one line naming --headless, --snapshot and --record, exit 2 (%r)" % line)
    # SDL's off-screen driver shows nothing: it is no display either.
    dummy = dict(env, SDL_VIDEODRIVER="dummy")
    probe = subprocess.run([BINARY, "--probe-display"], env=dummy, capture_output=True, timeout=30)
    run = subprocess.run([BINARY], env=dummy, capture_output=True, text=True, timeout=30)
    line = run.stderr.strip()
    check(probe.returncode == 2 and run.returncode == 2 and "\n" not in line and "--headless" in line,
          "SDL's dummy driver: not a display, one line, exit 2 (%r)" % line)


def main():
    for tool in ("Xvfb", "xdotool", "xwininfo", "import", "convert", "identify"):
        if not shutil.which(tool):
            print("skipped: %s is not installed (scripts/setup installs it)" % tool)
            return SKIP
    for test in (no_display, standalone, same_as_headless, covered_while_scrolling, scroll_moves_the_picture, windowed,
                 embedded, early_window_end, embedded_gone_while_drawing, wayland, about_box, server_trouble,
                 few_descriptors, sixteen_bits):
        test()
    return result()


if __name__ == "__main__":
    sys.exit(main())
