#!/usr/bin/python3
"""dovrelin-idle on a real desktop that the test starts itself, with a
private session bus:

  x11        Xvfb: the saver covers the screen after the wait, a key ends it,
             it comes again; one watcher per display; SIGTERM ends both
  x11-inhibit  Xvfb: an Inhibit keeps it away until its caller leaves the bus;
             an Inhibit while it shows ends it, UnInhibit lets it come again
  x11-blank  Xvfb: the X server's own screen saver and GNOME's screen shield
             make it give way
  x11-saver  Xvfb, a stand-in saver: an exit other than 0, a signal and a saver
             that does not end when told are said; a saver gone ends the watcher
  x11-lock   Xvfb, a stand-in logind on a private system bus: --lock-after
             asks it to lock once the saver has shown that long, and not when
             the saver ended first
  x11-rival  Xvfb: beside XScreenSaver, or MATE's or Xfce's screen saver daemon,
             the watcher says so and ends, whether the other was there first
             or came later
  x11-clients  Xvfb: two players' inhibits, each lifted only by its holder;
             cookies not in sequence
  x11-flood  Xvfb: a program's flood of Inhibit calls is bounded with an error
             and leaves the service to the others; the service comes back with
             a restarted session bus
  sway       sway, headless: org_kde_kwin_idle
  kwin       KWin on its virtual screen: ext-idle-notify-v1
  mutter     Mutter, headless: GNOME's idle monitor on the session bus and the
             session manager's IsInhibited(8)

On each Wayland desktop the saver comes after the wait, ends on input sent
through the compositor's own virtual input, comes again, and an inhibitor
keeps it away. Exits 77 (skipped) when the desktop is not installed.

usage: idle_test.py DESKTOP BUILD_DIR WAYLAND_PEER
"""
import grp
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Xvfb, check, result, stays, wait_for  # noqa: E402

SKIP = 77
MINUTES = "0.1"
WAIT = 6.0  # seconds, as MINUTES says
COMES = WAIT + 10  # the saver is there by then, on a loaded machine too
NEON = (255, 0, 102)  # the credits' English lines
WATCHER = PEER = None  # from the command line, or set by a benchmark that imports this file
BUS_PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bus_peer.py")
def skip(why):
    print("skipped: " + why, flush=True)
    sys.exit(SKIP)


def peer(session, name, *args, stdin=subprocess.PIPE):
    """A bus peer (bus_peer.py) in the session, its output in NAME.log."""
    return session.start(["/usr/bin/python3", BUS_PEER] + list(args), log=name + ".log", stdin=stdin)


def said(session, name, prefix, seconds=10):
    """The first line of NAME.log that starts with `prefix`, once there."""
    def line():
        return next((l for l in session.log(name + ".log").splitlines() if l.startswith(prefix)), None)
    wait_for(line, seconds)
    return line() or ""


class Session:
    """A user's session: its own runtime folder and session bus. Its
    programs run as an ordinary user: sway refuses to run as root."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="dovrelin-idle-")
        os.chmod(self.work, 0o755)
        if os.getuid() == 0:
            name = "dovrelin-test"
            # Made once before the tests (CTest, scripts/setup); again here only for a run by hand.
            subprocess.run(["sh", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test_user.sh")],
                           check=True)
            self.uid, self.gid = pwd.getpwnam(name).pw_uid, grp.getgrnam(name).gr_gid
        else:
            self.uid, self.gid = os.getuid(), os.getgid()
        self.runtime, self.home = os.path.join(self.work, "run"), os.path.join(self.work, "home")
        for folder in (self.runtime, self.home):
            os.mkdir(folder, 0o700)
            os.chown(folder, self.uid, self.gid)
        self.env = {"HOME": self.home, "PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": self.runtime,
                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.runtime, "bus")}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        # A sanitizer build reads its suppressions as the session's user: from a copy it can read.
        options = self.env.get("LSAN_OPTIONS", "")
        for part in options.split(":"):
            if part.startswith("suppressions="):
                copy = os.path.join(self.work, "lsan.supp")
                shutil.copy(part[len("suppressions="):], copy)
                os.chmod(copy, 0o644)
                self.env["LSAN_OPTIONS"] = options.replace(part, "suppressions=" + copy)
        self.started = []
        self.start_bus()

    def start_bus(self):
        self.bus = self.start(["dbus-daemon", "--session", "--nofork", "--address=" + self.env["DBUS_SESSION_BUS_ADDRESS"]])
        if not wait_for(lambda: os.path.exists(os.path.join(self.runtime, "bus")), 10):
            raise RuntimeError("the session bus did not start")

    def restart_bus(self):
        self.bus.terminate()
        self.bus.wait(10)
        socket = os.path.join(self.runtime, "bus")
        if os.path.exists(socket):
            os.unlink(socket)
        self.start_bus()

    def start(self, args, env=None, log=None, stdin=subprocess.DEVNULL):
        out = open(os.path.join(self.work, log), "w") if log else subprocess.DEVNULL
        process = subprocess.Popen(args, env=dict(self.env, **(env or {})), stdin=stdin, stdout=out, stderr=out,
                                   user=self.uid, group=self.gid, extra_groups=[], cwd=self.work, text=True)
        self.started.append(process)
        return process

    def run(self, args, env=None):
        return subprocess.run(args, env=dict(self.env, **(env or {})), user=self.uid, group=self.gid, extra_groups=[],
                              capture_output=True, text=True, timeout=30, cwd=self.work)

    def log(self, name):
        path = os.path.join(self.work, name)
        return open(path).read() if os.path.exists(path) else ""

    def close(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.work, ignore_errors=True)


class Watcher:
    """dovrelin-idle, and the saver it starts."""

    def __init__(self, session, env, log="watcher.log", program=None, args=()):
        self.session, self.log = session, log
        self.process = session.start([program or WATCHER, "--minutes", MINUTES] + list(args), env=env, log=log)

    def saver(self):
        """The pid of the saver the watcher runs, or None."""
        try:
            with open("/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)) as f:
                children = f.read().split()
        except OSError:
            return None
        for pid in children:
            try:
                with open("/proc/%s/stat" % pid) as f:
                    if f.read().split(") ")[1][0] != "Z":
                        return int(pid)
            except OSError:
                pass
        return None

    def shows(self):
        return self.saver() is not None

    def alive(self):
        return self.process.poll() is None

    def wakeups(self):
        """How often the watcher has slept and woken up so far."""
        with open("/proc/%d/status" % self.process.pid) as f:
            return int(next(line.split()[1] for line in f if line.startswith("voluntary_ctxt_switches")))

    def output(self):
        return self.session.log(self.log).strip()


def comes(watcher, what, after=None):
    """The saver comes, and not before `after` seconds."""
    start = time.monotonic()
    if after is not None and not check(stays(lambda: not watcher.shows(), after), what + ": not before %g s" % after):
        return False
    came = wait_for(watcher.shows, COMES)
    return check(came, what + ": the saver comes (after %.1f s)" % (time.monotonic() - start))


def ends(watcher, what, within=5):
    return check(wait_for(lambda: not watcher.shows(), within) and watcher.alive(),
                 what + ": the saver ends and the watcher waits again")


def ends_cleanly(session, watcher):
    saver = watcher.saver()
    watcher.process.send_signal(signal.SIGTERM)
    try:
        code = watcher.process.wait(10)
    except subprocess.TimeoutExpired:
        code = None
    gone = saver is None or not os.path.exists("/proc/%d" % saver)
    left = [f for f in os.listdir(session.runtime) if f.startswith("dovrelin")]
    check(code == 0 and gone and not left,
          "SIGTERM ends the watcher (exit %s) and its saver (%s), nothing left (%s)"
          % (code, "gone" if gone else "still runs", left))
    # The saver writes to the watcher's output: neither said anything.
    check(not watcher.output(), "no fault reported (%s)" % watcher.output()[-500:])


def x11_tools():
    for tool in ("Xvfb", "xdotool", "xset", "import", "dbus-daemon"):
        if not shutil.which(tool):
            skip("%s is not installed (scripts/setup installs it)" % tool)


def neon_on(x):
    rgb = x.shot()[2]
    target = bytes(NEON)
    return any(rgb[i:i + 3] == target for i in range(0, len(rgb) - 2, 3))


def x11():
    x11_tools()
    with Xvfb(1024, 768) as x:
        session = Session()
        try:
            env = {"DISPLAY": x.display}
            watcher = Watcher(session, env)
            # In use: the pointer moves for three seconds; the server tells the
            # watcher nothing, and it does not wake up.
            time.sleep(1)
            before = watcher.wakeups()
            for step in range(30):
                x.run("xdotool", "mousemove", str(100 + step * 10), "100")
                time.sleep(0.1)
            woke = watcher.wakeups() - before
            check(woke == 0, "in use: the watcher woke up %d times in 3 s of pointer moves" % woke)
            if comes(watcher, "idle", after=WAIT - 1.5):
                check(wait_for(lambda: neon_on(x), 20), "idle: the saver's quotation is on the screen")
            # The same display spelled with its screen number is the same display.
            second = session.start([WATCHER, "--minutes", MINUTES], env={"DISPLAY": x.display + ".0"}, log="second.log")
            check(second.wait(10) == 0 and "already runs" in session.log("second.log"),
                  "a second watcher for the display as %s.0 says so and ends with 0 (%s)"
                  % (x.display, session.log("second.log").strip()))
            x.run("xdotool", "key", "space")
            ends(watcher, "a key")
            comes(watcher, "idle again", after=WAIT - 1.5)
            ends_cleanly(session, watcher)
        finally:
            session.close()


def x11_inhibit():
    x11_tools()
    with Xvfb(800, 600) as x:
        session = Session()
        try:
            env = {"DISPLAY": x.display}
            watcher = Watcher(session, env)
            # A video player holds the saver off until it leaves the bus.
            player = session.start(["/usr/bin/python3", BUS_PEER, "inhibit"], log="player.log", stdin=subprocess.PIPE)
            check(wait_for(lambda: "held " in session.log("player.log"), 10), "a player's Inhibit is taken")
            check(stays(lambda: not watcher.shows(), WAIT + 3), "inhibited: no saver in %g s" % (WAIT + 3))
            player.stdin.close()
            player.wait(10)
            comes(watcher, "the player left the bus")
            # An Inhibit while the saver shows ends it; UnInhibit lets it come again.
            player = session.start(["/usr/bin/python3", BUS_PEER, "inhibit"], log="player2.log", stdin=subprocess.PIPE)
            ends(watcher, "an Inhibit while the saver shows")
            player.stdin.write("release\n")
            player.stdin.flush()
            comes(watcher, "UnInhibit", after=WAIT - 1.5)
            ends_cleanly(session, watcher)
        finally:
            session.close()


def x11_blank():
    x11_tools()
    with Xvfb(800, 600) as x:
        session = Session()
        try:
            watcher = Watcher(session, {"DISPLAY": x.display})
            comes(watcher, "idle")
            # The X server blanks the screen itself: the saver gives way.
            x.run("xset", "s", "activate")
            ends(watcher, "the server's screen saver")
            check(stays(lambda: not watcher.shows(), WAIT + 2), "blanked by the server: the saver stays away")
            # GNOME's screen shield comes down: the same.
            x.run("xset", "s", "reset")
            gnome = session.start(["/usr/bin/python3", BUS_PEER, "gnome"], log="gnome.log", stdin=subprocess.PIPE)
            wait_for(lambda: "ready" in session.log("gnome.log"), 10)
            comes(watcher, "the server's screen saver ended")
            gnome.stdin.write("blank\n")
            gnome.stdin.flush()
            ends(watcher, "GNOME's screen shield")
            ends_cleanly(session, watcher)
        finally:
            session.close()


def x11_clients():
    x11_tools()
    with Xvfb(800, 600) as x:
        session = Session()
        try:
            watcher = Watcher(session, {"DISPLAY": x.display})
            first = peer(session, "first", "inhibit")
            second = peer(session, "second", "inhibit")
            cookies = [said(session, name, "held ").split()[-1:] for name in ("first", "second")]
            if not check(all(cookies), "two players' Inhibits are taken (%s)" % cookies):
                return
            a, b = (int(c[0]) for c in cookies)
            check(abs(a - b) > 1000 and min(a, b) > 1000, "their cookies are not counted out (%d, %d)" % (a, b))
            # The second lets go; the first still holds.
            second.stdin.write("release\n")
            second.stdin.flush()
            check(said(session, "second", "released") != "", "the second player's UnInhibit is answered")
            # A third program lifts neither the first's inhibit nor one never given.
            for cookie, what in ((a, "the first player's cookie"), (b, "a cookie lifted already"),
                                 (a ^ 0x5A5A, "a made-up cookie")):
                thief = peer(session, "thief-%d" % cookie, "uninhibit", str(cookie), stdin=subprocess.DEVNULL)
                thief.wait(10)
                answer = session.log("thief-%d.log" % cookie).strip()
                check(answer == "org.freedesktop.DBus.Error.InvalidArgs",
                      "UnInhibit of %s by another program is refused (%s)" % (what, answer))
            check(stays(lambda: not watcher.shows(), WAIT + 3),
                  "one of two players left, another program tried its cookie: no saver in %g s" % (WAIT + 3))
            first.stdin.write("release\n")
            first.stdin.flush()
            comes(watcher, "the first player's own UnInhibit")
            ends_cleanly(session, watcher)
        finally:
            session.close()


GIVES_WAY = "shows its own screen savers when the session is idle: dovrelin-idle gives way to it and ends"


def gives_way(watcher, who, what):
    """The watcher ends with 0 and one line that names the other daemon."""
    try:
        code = watcher.process.wait(10)
    except subprocess.TimeoutExpired:
        code = None
    lines = watcher.output().splitlines()
    return check(code == 0 and len(lines) == 1 and who in lines[0] and lines[0].endswith(GIVES_WAY),
                 "%s: the watcher gives way, saying so in one line (exit %s, %s)" % (what, code, lines))


def x11_rival():
    x11_tools()
    if not shutil.which("xscreensaver"):
        skip("xscreensaver is not installed (scripts/setup installs it)")
    with Xvfb(800, 600) as x:
        session = Session()
        try:
            env = {"DISPLAY": x.display}

            def xscreensaver():
                daemon = session.start(["xscreensaver", "-no-splash"], env=env, log="xscreensaver.log")
                up = wait_for(lambda: session.run(["xscreensaver-command", "-version"], env=env).returncode == 0, 15,
                              step=0.5)
                check(up, "XScreenSaver runs (%s)" % session.log("xscreensaver.log")[-200:])
                return daemon

            # XScreenSaver first: the watcher does not start.
            daemon = xscreensaver()
            watcher = Watcher(session, env, log="first.log")
            gives_way(watcher, "XScreenSaver on " + x.display, "XScreenSaver was there first")
            daemon.terminate()
            daemon.wait(10)
            # XScreenSaver later: the watcher ends its saver and itself.
            watcher = Watcher(session, env, log="second.log")
            comes(watcher, "XScreenSaver gone")
            saver = watcher.saver()
            daemon = xscreensaver()
            if gives_way(watcher, "XScreenSaver on " + x.display, "XScreenSaver came later"):
                check(saver is not None and not os.path.exists("/proc/%d" % saver), "its saver ended with it")
            daemon.terminate()
            daemon.wait(10)
            # MATE's daemon on the session bus, first and later.
            mate = peer(session, "mate", "own", "org.mate.ScreenSaver")
            said(session, "mate", "owned")
            gives_way(Watcher(session, env, log="third.log"), "MATE's screen saver", "mate-screensaver was there first")
            mate.stdin.close()
            mate.wait(10)
            watcher = Watcher(session, env, log="fourth.log")
            time.sleep(1)
            xfce = peer(session, "xfce", "own", "org.xfce.ScreenSaver")
            gives_way(watcher, "Xfce's screen saver", "xfce4-screensaver came later")
            xfce.stdin.close()
        finally:
            session.close()


LOCK_AFTER = 12.0  # seconds: --lock-after 0.2


def x11_lock():
    x11_tools()
    with Xvfb(800, 600) as x:
        session = Session()
        try:
            system = "unix:path=" + os.path.join(session.runtime, "system_bus")
            session.start(["dbus-daemon", "--session", "--nofork", "--address=" + system])
            wait_for(lambda: os.path.exists(os.path.join(session.runtime, "system_bus")), 10)
            logind = session.start(["/usr/bin/python3", BUS_PEER, "logind"], env={"DBUS_SESSION_BUS_ADDRESS": system},
                                   log="logind.log")
            check(said(session, "logind", "ready") != "", "the stand-in logind is on the system bus")
            locks = lambda: [l.split() for l in session.log("logind.log").splitlines()  # noqa: E731
                             if l.startswith("LockSession")]
            env = {"DISPLAY": x.display, "DBUS_SYSTEM_BUS_ADDRESS": system}
            watcher = Watcher(session, env, args=["--lock-after", "0.2"])
            if not comes(watcher, "idle"):
                return
            came = time.monotonic()
            wait_for(lambda: locks(), LOCK_AFTER + 10)
            asked = locks()
            check(len(asked) == 1 and asked[0][1] == "auto" and LOCK_AFTER - 1.5 <= float(asked[0][2]) - came
                  <= LOCK_AFTER + 2, "the session is asked to lock %.1f s after the saver came (%s)"
                  % (float(asked[0][2]) - came if asked else -1, asked))
            check(stays(lambda: len(locks()) == 1 and watcher.shows(), 5),
                  "asked once; the saver shows on (%d calls)" % len(locks()))
            x.run("xdotool", "key", "space")
            ends(watcher, "a key")
            # A saver that ended before the time asks for no lock.
            comes(watcher, "idle again")
            x.run("xdotool", "key", "space")
            ends(watcher, "a key soon after")
            check(stays(lambda: len(locks()) == 1, LOCK_AFTER + 2), "no lock once the saver ended first (%d calls)"
                  % len(locks()))
            ends_cleanly(session, watcher)
            # Started in a login session, it names that session.
            watcher = Watcher(session, dict(env, XDG_SESSION_ID="c7"), args=["--lock-after", "0"], log="second.log")
            comes(watcher, "in session c7")
            check(wait_for(lambda: len(locks()) == 2, 5) and locks()[-1][1] == "c7",
                  "in a login session, that session is asked to lock (%s)" % locks()[-1:])
            ends_cleanly(session, watcher)
            logind.terminate()
        finally:
            session.close()


# What the stand-in saver does, as the file `mode` beside it says when it starts.
STAND_IN = """#!/bin/sh
case $(cat "$(dirname "$0")/mode") in
  exit3) sleep 1; exit 3 ;;
  segv) sleep 1; kill -SEGV $$ ;;
  stop) kill -STOP $$ ;;
esac
"""


def x11_saver():
    x11_tools()
    with Xvfb(800, 600) as x:
        session = Session()
        try:
            # The watcher runs the saver beside it: a copy of it beside the stand-in.
            folder = os.path.join(session.work, "bin")
            os.mkdir(folder)
            program = os.path.join(folder, "dovrelin-idle")
            shutil.copy(WATCHER, program)
            stand_in, mode = os.path.join(folder, "dovrelin"), os.path.join(folder, "mode")
            with open(stand_in, "w") as f:
                f.write(STAND_IN)
            os.chmod(stand_in, 0o755)
            watcher = Watcher(session, {"DISPLAY": x.display}, program=program)
            said_lines = []
            for what, line, ending in (
                    ("exit3", "dovrelin-idle: the saver ended with exit status 3", None),
                    ("segv", "dovrelin-idle: the saver was ended by signal 11 (Segmentation fault)", None),
                    ("stop", "dovrelin-idle: the saver did not end within 2 s of being told: killed", "key")):
                with open(mode, "w") as f:
                    f.write(what + "\n")
                if not comes(watcher, what):
                    return
                if ending:
                    x.run("xdotool", "key", "space")
                    start = time.monotonic()
                    check(wait_for(lambda: not watcher.shows(), 5), "%s: the saver is killed %.1f s after the key"
                          % (what, time.monotonic() - start))
                said_lines.append(line)
                # A core dump, where the system keeps them, is said after the signal.
                check(wait_for(lambda: [l[:len(w)] for l, w in zip(watcher.output().splitlines(), said_lines)]
                               == said_lines and len(watcher.output().splitlines()) == len(said_lines), 5),
                      "%s: the watcher says what its saver did (%s)" % (what, watcher.output().splitlines()[-1:]))
                x.run("xdotool", "key", "space")
            # The package was removed under the watcher: at the next idle it ends, saying so.
            os.unlink(stand_in)
            try:
                code = watcher.process.wait(WAIT + 10)
            except subprocess.TimeoutExpired:
                code = None
            last = watcher.output().splitlines()[len(said_lines):]
            check(code == 2 and last == ["dovrelin-idle: the saver %s is gone (No such file or directory): the watcher "
                                         "ends" % stand_in],
                  "a saver gone ends the watcher with one line (exit %s, %s)" % (code, last))
        finally:
            session.close()


FLOOD = 60000


def x11_flood():
    x11_tools()
    with Xvfb(800, 600) as x:
        session = Session()
        try:
            watcher = Watcher(session, {"DISPLAY": x.display})
            flood = peer(session, "flood", "flood", str(FLOOD))
            answer = said(session, "flood", "granted ", 90)
            check(answer == "granted 64 refused %d org.freedesktop.DBus.Error.LimitsExceeded" % (FLOOD - 64),
                  "%d Inhibit calls from one program: a bounded number granted, the rest refused (%s)" % (FLOOD, answer))
            owner = session.run(["/usr/bin/python3", BUS_PEER, "owner"]).stdout.strip()
            check(owner == "owned" and watcher.alive(), "the service is still owned (%s)" % owner)
            later = peer(session, "later", "inhibit")
            check(said(session, "later", "held ") != "", "a later player's Inhibit is taken")
            flood.stdin.close()
            flood.wait(30)
            check(stays(lambda: not watcher.shows(), WAIT + 3),
                  "the flooding program left: the later player holds, no saver in %g s" % (WAIT + 3))
            later.stdin.close()
            later.wait(10)
            comes(watcher, "the later player left")
            # The session bus restarts: the watcher offers the service again.
            session.restart_bus()
            check(wait_for(lambda: session.run(["/usr/bin/python3", BUS_PEER, "owner"]).stdout.strip() == "owned", 20,
                           step=0.5), "the service is offered again on the restarted bus")
            after = peer(session, "after", "inhibit")
            check(said(session, "after", "held ") != "", "an Inhibit on the restarted bus is taken")
            ends(watcher, "an Inhibit on the restarted bus")
            check(stays(lambda: not watcher.shows(), WAIT + 3), "held on the restarted bus: no saver in %g s" % (WAIT + 3))
            after.stdin.close()
            after.wait(10)
            said_lines = watcher.output().splitlines()
            check(said_lines == ["dovrelin-idle: the session bus went away: waiting for it to come back",
                                 "dovrelin-idle: the session bus is back"],
                  "the watcher says the bus went and came back (%s)" % said_lines)
            watcher.process.send_signal(signal.SIGTERM)
            check(watcher.process.wait(10) == 0, "SIGTERM ends the watcher")
        finally:
            session.close()


def wayland_cycle(session, env, what, inhibitor):
    """The saver comes after the wait, ends on input, comes again, and an
    inhibitor keeps it away until it lets go."""
    watcher = Watcher(session, env)
    move = lambda: session.run([PEER, "move"], env=env)  # noqa: E731
    comes(watcher, what, after=WAIT - 1.5)
    # The compositor's socket by its full path is the same display.
    full = dict(env, WAYLAND_DISPLAY=os.path.join(session.runtime, env["WAYLAND_DISPLAY"]))
    second = session.start([WATCHER, "--minutes", MINUTES], env=full, log="second.log")
    check(second.wait(10) == 0 and "already runs" in session.log("second.log"),
          "%s: a second watcher for the socket's full path says so and ends with 0 (%s)"
          % (what, session.log("second.log").strip()))
    moved = move()
    check(moved.returncode == 0, "%s: the pointer moves through the compositor (%s)" % (what, moved.stderr.strip()))
    ends(watcher, what + ": input")
    comes(watcher, what + ": idle again", after=WAIT - 1.5)
    move()
    ends(watcher, what + ": input again")
    held, release = inhibitor()
    if held:
        check(stays(lambda: not watcher.shows(), WAIT + 3), "%s: inhibited: no saver in %g s" % (what, WAIT + 3))
        release()
        comes(watcher, what + ": the inhibitor let go")
    ends_cleanly(session, watcher)
    return watcher


def wayland_inhibitor(session, env):
    def start():
        window = session.start([PEER, "inhibit"], env=env, log="inhibitor.log", stdin=subprocess.PIPE)
        held = check(wait_for(lambda: "ready" in session.log("inhibitor.log"), 10),
                     "an idle-inhibiting window is shown (%s)" % session.log("inhibitor.log").strip())

        def release():
            window.stdin.close()
            window.wait(10)
        return held, release
    return start


def sway():
    for tool in ("sway", "dbus-daemon"):
        if not shutil.which(tool):
            skip("%s is not installed (scripts/setup installs it)" % tool)
    session = Session()
    try:
        config = os.path.join(session.work, "sway.conf")
        with open(config, "w") as f:
            f.write("xwayland disable\n")
        session.start(["sway", "-c", config], log="sway.log",
                      env={"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"})
        if not wait_for(lambda: any(f.startswith("wayland-") and not f.endswith(".lock")
                                    for f in os.listdir(session.runtime)), 15):
            check(False, "sway starts (%s)" % session.log("sway.log")[-300:])
            return
        socket = next(f for f in os.listdir(session.runtime) if f.startswith("wayland-") and not f.endswith(".lock"))
        env = wayland_env(socket)
        wayland_cycle(session, env, "sway (org_kde_kwin_idle)", wayland_inhibitor(session, env))
    finally:
        session.close()


def wayland_env(socket):
    # The saver's client libraries for Wayland keep memory past its end under
    # the sanitizers; the watcher's and the saver's own are checked on X11.
    quiet = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return {"WAYLAND_DISPLAY": socket, "ASAN_OPTIONS": quiet}


def kwin():
    if not shutil.which("kwin_wayland"):
        skip("kwin_wayland is not installed (Debian package kwin-wayland; scripts/setup installs it)")
    session = Session()
    try:
        # Debian gives kwin_wayland a file capability, which a container may
        # not grant: a plain copy runs. KWin takes its platform plugin only
        # under its own name.
        folder = os.path.join(session.work, "kwin")
        os.mkdir(folder)
        binary = os.path.join(folder, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), binary)
        os.chmod(binary, 0o755)
        session.start([binary, "--virtual", "--socket", "kwin-test", "--width", "1024", "--height", "768"],
                      log="kwin.log", env={"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"})
        if not wait_for(lambda: os.path.exists(os.path.join(session.runtime, "kwin-test")), 20):
            log = session.log("kwin.log")
            skip("KWin does not start here: " + (log.strip().splitlines() or ["no output"])[-1])
        env = wayland_env("kwin-test")
        info = session.run(["wayland-info"], env=env).stdout if shutil.which("wayland-info") else ""
        if info:
            check("ext_idle_notifier_v1" in info, "KWin offers ext-idle-notify-v1")
        wayland_cycle(session, env, "KWin (ext-idle-notify-v1)", wayland_inhibitor(session, env))
    finally:
        session.close()


def mutter():
    if not shutil.which("mutter"):
        skip("mutter is not installed (scripts/setup installs it)")
    session = Session()
    try:
        session.start(["mutter", "--headless", "--virtual-monitor", "1024x768", "--wayland", "--no-x11"],
                      log="mutter.log")
        if not wait_for(lambda: os.path.exists(os.path.join(session.runtime, "wayland-0")), 20):
            log = session.log("mutter.log")
            skip("Mutter does not start here: " + (log.strip().splitlines() or ["no output"])[-1])
        env = wayland_env("wayland-0")
        gnome = session.start(["/usr/bin/python3", BUS_PEER, "gnome"], log="gnome.log", stdin=subprocess.PIPE)
        check(wait_for(lambda: "ready" in session.log("gnome.log"), 10), "the session manager is on the bus")

        def tell(line):
            gnome.stdin.write(line + "\n")
            gnome.stdin.flush()
            wait_for(lambda: "done " + line in session.log("gnome.log"), 5)

        def key():
            pressed = session.run(["/usr/bin/python3", BUS_PEER, "key"], env=env)
            check(pressed.returncode == 0, "a key through Mutter's remote desktop (%s)" % pressed.stderr.strip()[-200:])

        watcher = Watcher(session, env)
        what = "Mutter (org.gnome.Mutter.IdleMonitor)"
        comes(watcher, what, after=WAIT - 1.5)
        key()
        ends(watcher, what + ": a key")
        comes(watcher, what + ": idle again", after=WAIT - 1.5)
        key()
        ends(watcher, what + ": a key again")
        tell("inhibit")
        check(stays(lambda: not watcher.shows(), WAIT + 3), "%s: IsInhibited(8): no saver in %g s" % (what, WAIT + 3))
        tell("uninhibit")
        comes(watcher, what + ": the session manager's inhibitor let go")
        ends_cleanly(session, watcher)
    finally:
        session.close()


def main():
    global WATCHER, PEER
    desktop, build, PEER = sys.argv[1], sys.argv[2], sys.argv[3]
    WATCHER = os.path.join(build, "dovrelin-idle")
    try:
        import gi  # noqa: F401
    except ImportError:
        skip("python3-gi is not installed (scripts/setup installs it)")
    {"x11": x11, "x11-inhibit": x11_inhibit, "x11-blank": x11_blank, "x11-saver": x11_saver, "x11-rival": x11_rival, "x11-lock": x11_lock, "x11-clients": x11_clients,
     "x11-flood": x11_flood, "sway": sway, "kwin": kwin, "mutter": mutter}[desktop]()
    return result()


if __name__ == "__main__":
    sys.exit(main())
