"""A private X server for the live tests and benchmarks: Xvfb on a display
number it picks itself, with the tools to look at it."""
import os
import subprocess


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
