"""What the Windows build's tests and benchmarks in Python share: the Wine
prefix (the one the test wine_prefix made, named by DOVRELIN_WINE_PREFIX, or
one of their own), programs started in it on an X server with a window
manager, Wine's processes found, its server stopped, the saver's files that
are left, and the lines a case prints."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import check, result  # noqa: E402,F401  (the Wine tests' checks, as every test's)

SKIP = 77


def skip(why):
    print("SKIPPED: " + why, flush=True)
    sys.exit(SKIP)


class Wine:
    """A Wine prefix, its server stopped when done with."""

    def __enter__(self):
        for tool in ("wine", "wineboot", "wineserver", "winepath", "openbox", "xprop"):
            if not shutil.which(tool):
                skip("%s is not installed (scripts/setup installs it)" % tool)
        self.managers = {}
        self.own = None
        self.prefix = os.environ.get("DOVRELIN_WINE_PREFIX", "")
        if not self.prefix:
            self.own = tempfile.mkdtemp(prefix="dovrelin-wine-")
            self.prefix = os.path.join(self.own, "prefix")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d")
        if self.own:
            made = subprocess.run(["wineboot", "-i"], env=self.env, capture_output=True, text=True, timeout=180)
            if made.returncode != 0:
                self.__exit__()
                skip("Wine cannot make a prefix here: %s" % made.stderr.strip().splitlines()[-1:])
        elif not os.path.isfile(os.path.join(self.prefix, "system.reg")):
            skip("no Wine prefix at %s (the test wine_prefix makes it)" % self.prefix)
        # The tests measure the show by its credits: each from the first quotation.
        subprocess.run(["wine", "reg", "add", "HKCU\\Software\\Dovrelin", "/v", "FromStart", "/t", "REG_DWORD", "/d",
                        "1", "/f"], env=self.env, capture_output=True, timeout=60)
        return self

    def __exit__(self, *_):
        self.stop()
        for manager in self.managers.values():
            manager.terminate()
            manager.wait()
        if self.own:
            shutil.rmtree(self.own, ignore_errors=True)

    def manage(self, x):
        """A window manager on the X server `x`, as every desktop has: without one, Wine waits 2 s for an
        answer that never comes each time a full-screen window ends, which Windows does not."""
        if x.display in self.managers:
            return
        self.managers[x.display] = subprocess.Popen(["openbox", "--sm-disable"], env=x.env,
                                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and "window id" not in x.run("xprop", "-root",
                                                                       "_NET_SUPPORTING_WM_CHECK").stdout:
            time.sleep(0.1)

    def start(self, x, program, *args, log=None):
        """A Windows program started on the X server `x`, under a window manager."""
        self.manage(x)
        return subprocess.Popen(["wine", program] + list(args), env=dict(self.env, DISPLAY=x.display),
                                stdout=log or subprocess.DEVNULL, stderr=subprocess.STDOUT if log else subprocess.DEVNULL)

    def path(self, unix):
        """A Unix path as the Windows programs name it."""
        return subprocess.run(["winepath", "-w", unix], env=self.env, capture_output=True, text=True).stdout.strip()

    def stop(self):
        """Ends every process of the prefix; the next program starts a new server (on another X server, say)."""
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True)

    def processes(self):
        """The pids of every process running in this prefix, wineserver's among them: {pid: name}."""
        found = {}
        mark = ("WINEPREFIX=%s" % self.prefix).encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if mark not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/comm" % entry) as f:
                    found[int(entry)] = f.read().strip()
            except OSError:
                pass
        return found

    def users_folder(self):
        return os.path.join(self.prefix, "drive_c", "users")

    def left(self):
        """What the saver left anywhere in the users' folders: its own folder, its files."""
        found = []
        for top, folders, files in os.walk(self.users_folder()):
            for name in folders + files:
                low = name.lower()
                if name == "Dovrelin" or low in ("dvhebrew.ttf", "dvhebtmp.fot") or \
                        (low.startswith("~dvt") and low.endswith(".tmp")):
                    found.append(os.path.join(top, name))
        return found
