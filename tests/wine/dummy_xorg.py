"""An X server with two monitors side by side, for the tests: Xorg on its
dummy driver (Debian's xserver-xorg-video-dummy), whose RandR outputs are
set up as monitors with xrandr. (Xvfb's +xinerama puts every head at 0,0.)
Xorg reads a configuration file of its own only when run as root.

    with DummyXorg([("DUMMY0", 1024, 768), ("DUMMY1", 800, 600)], primary="DUMMY1") as x: ...

The outputs stand left to right in the order given."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Xvfb  # noqa: E402

DRIVER = "/usr/lib/xorg/modules/drivers/dummy_drv.so"

CONFIG = """
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
%(modelines)s
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes %(modes)s
  EndSubSection
EndSection
"""


def modeline(width, height):
    """A 60 Hz mode with generous blanking, as the dummy driver takes any."""
    total_w, total_h = width + 160, height + 30
    return 'Modeline "%dx%d" %.2f %d %d %d %d %d %d %d %d' % (
        width, height, total_w * total_h * 60 / 1e6, width, width + 40, width + 80, total_w,
        height, height + 3, height + 6, total_h)


def free_display():
    """A display number no server holds, by its lock file or its sockets (a
    server in another mount namespace shows only its abstract socket), picked
    away from the low numbers that -displayfd hands out, where two servers
    started at once can meet."""
    taken = set()
    with open("/proc/net/unix") as f:
        for line in f:
            found = re.search(r"/tmp/\.X11-unix/X(\d+)$", line.strip())
            if found:
                taken.add(int(found.group(1)))
    first = 200 + os.getpid() % 700
    for n in list(range(first, 900)) + list(range(200, first)):
        if n not in taken and not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n):
            return n
    raise CannotStart("no free display number from 200 to 899")


def unavailable():
    """Why Xorg's dummy driver cannot run here; None when it can."""
    if not shutil.which("Xorg"):
        return "Xorg is not installed (scripts/setup installs xserver-xorg-core)"
    if not os.path.exists(DRIVER):
        return "Xorg's dummy driver is not installed (scripts/setup installs xserver-xorg-video-dummy)"
    if not shutil.which("xrandr"):
        return "xrandr is not installed (scripts/setup installs x11-xserver-utils)"
    if os.geteuid() != 0:
        return ("Xorg reads a configuration file of its own only when run as root, and this test runs as uid %d"
                % os.geteuid())
    return None


class CannotStart(Exception):
    """Xorg, or xrandr's setting up of its monitors, failed: why."""


class DummyXorg(Xvfb):
    def __init__(self, outputs, primary):
        super().__init__(sum(o[1] for o in outputs), max(o[2] for o in outputs))
        self.outputs, self.primary = outputs, primary
        self.folder = tempfile.mkdtemp(prefix="dovrelin-xorg-")
        self.log = os.path.join(self.folder, "Xorg.log")

    def __enter__(self):
        sizes = sorted({(w, h) for _, w, h in self.outputs}, reverse=True)
        config = os.path.join(self.folder, "xorg.conf")
        with open(config, "w") as f:
            f.write(CONFIG % {"modelines": "\n".join("  " + modeline(w, h) for w, h in sizes),
                              "modes": " ".join('"%dx%d"' % s for s in sizes)})
        empty = os.path.join(self.folder, "xorg.conf.d")
        os.mkdir(empty)
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xorg", ":%d" % free_display(), "-displayfd", str(write), "-config", config, "-configdir", empty, "-logfile", self.log,
             "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.process.wait()
            shutil.rmtree(self.folder, ignore_errors=True)
            raise CannotStart("Xorg did not start: %s" % self.last_error())
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        try:
            left = 0
            for name, width, height in self.outputs:
                mode = "%dx%d" % (width, height)
                self.run("xrandr", "--addmode", name, mode)  # refused where the output has it already
                self.xrandr("--output", name, "--mode", mode, "--pos", "%dx0" % left)
                left += width
            self.xrandr("--output", self.primary, "--primary")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        super().__exit__(*exc)
        shutil.rmtree(self.folder, ignore_errors=True)

    def xrandr(self, *args):
        done = self.run("xrandr", *args)
        if done.returncode != 0:
            raise CannotStart("xrandr %s: %s" % (" ".join(args), done.stderr.strip()))

    def monitors(self):
        """xrandr's list of monitors: [(name, x, y, width, height, primary)]."""
        found = []
        for line in self.run("xrandr", "--listmonitors").stdout.splitlines()[1:]:
            _, flags, geometry, name = line.split()
            size, x, y = geometry.split("+")
            width, height = (int(v.split("/")[0]) for v in size.split("x"))
            found.append((name, int(x), int(y), width, height, "*" in flags))
        return found

    def last_error(self):
        try:
            with open(self.log) as f:
                errors = [line.strip() for line in f if "(EE)" in line]
        except OSError:
            return "no log"
        return errors[-1] if errors else "no error in its log"
