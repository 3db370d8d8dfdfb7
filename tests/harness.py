"""What the tests and benchmarks that run real programs share: their checks
and the exit code they make, waiting for a condition, and a private X server (Xvfb on a display number it picks
itself) with the tools to look at it. The live, idle and Wine tests and the
live benchmark import it from here."""
import os
import subprocess
import time


failures = []


def check(ok, what):
    """Says how a check went; whether it held."""
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def result():
    """The exit code for the checks made: 1 if one failed, else 0."""
    if failures:
        print("%d failed" % len(failures))
    return 1 if failures else 0


def wait_for(condition, seconds, step=0.1):
    """Whether the condition comes true within the time given."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()


def stays(condition, seconds, step=0.1):
    """Whether the condition holds all the time given."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not condition():
            return False
        time.sleep(step)
    return condition()


class Xvfb:
    """An X server of its own on a free display number."""

    def __init__(self, width, height, *options):
        self.size = (width, height)
        self.options = list(options)

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % self.size, "-nolisten", "tcp"]
            + self.options,
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()

    def run(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=30)

    def shot(self, window="root"):
        """The window's pixels: (width, height, RGB bytes)."""
        png = subprocess.run(["import", "-window", str(window), "png:-"], env=self.env, capture_output=True,
                             timeout=30).stdout
        size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=png, capture_output=True).stdout
        rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True).stdout
        width, height = (int(v) for v in size.split())
        return width, height, rgb
