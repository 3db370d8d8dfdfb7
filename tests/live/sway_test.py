#!/usr/bin/env python3
"""The saver on sway (headless, two outputs), through XWayland as sway runs
X11 programs by default, or on SDL's own Wayland driver with XWayland off:
both outputs covered, and a key from a virtual keyboard (wtype, the protocol
of on-screen keyboards and remote desktops) ends it cleanly every time, also
when it comes as the saver's window appears.

    sway_test.py DOVRELIN [xwayland|wayland]

Exit code 0: every case held; 1: a case failed; 77: sway, wtype or grim is
missing (the reason is printed)."""
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "idle"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
MODE = sys.argv[2] if len(sys.argv) > 2 else "xwayland"
sys.argv[1:] = ["sway", os.path.dirname(os.path.abspath(sys.argv[1])), "", sys.argv[1]]
import idle_test  # noqa: E402  (its session: a user of its own, sway refuses root)
from harness import check, result  # noqa: E402

SKIP = 77
BINARY = os.path.abspath(sys.argv[4])
KEYS = 30
NAME = {"xwayland": "XWayland", "wayland": "Wayland"}[MODE]


def shown(tree):
    """Whether sway shows a window of the saver's."""
    return tree.get("name") == "Dovrelin" or any(shown(n) for n in tree.get("nodes", []) + tree.get("floating_nodes", []))


def main():
    for tool in ("sway", "wtype", "grim", "swaymsg", "dbus-daemon", "convert") + (("Xwayland",) if MODE == "xwayland" else ()):
        if not shutil.which(tool):
            print("skipped: %s is not installed (scripts/setup installs it)" % tool)
            return SKIP
    session = idle_test.Session()
    try:
        own = os.path.join(session.work, "own")  # the session user's
        os.mkdir(own, 0o700)
        os.chown(own, session.uid, session.gid)
        config = os.path.join(session.work, "sway.conf")
        with open(config, "w") as f:
            f.write(("xwayland disable\n" if MODE == "wayland" else "") +
                    "output HEADLESS-1 resolution 1280x720 position 0 0\n"
                    "output HEADLESS-2 resolution 1024x768 position 1280 0\n")
        # A start for each run: the saver's exit code in a file of its own;
        # on Wayland its log names what the compositor sent it. (Under the
        # sanitizers leaks are not looked for on Wayland: SDL's driver there
        # drops each keymap it replaces, and its stack cannot be told from
        # the program's own Wayland keyboard, which is then unchecked too.)
        starter = os.path.join(session.work, "start.sh")
        with open(starter, "w") as f:
            f.write(('SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" '
                     if MODE == "wayland" else '') +
                    'XDG_STATE_HOME="%s/state" DOVRELIN_SYSTEM_DIR="%s/system" "%s" --speed 4 >"%s/$1.log" 2>&1\n'
                    'echo $? >"%s/$1.code"\n' % (own, own, BINARY, own, own))
        session.start(["sway", "-c", config], log="sway.log",
                      env={"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman",
                           "WLR_HEADLESS_OUTPUTS": "2"})
        if not idle_test.wait_for(lambda: any(f.startswith("wayland-") and not f.endswith(".lock")
                                              for f in os.listdir(session.runtime)), 15):
            check(False, "sway starts (%s)" % session.log("sway.log")[-300:])
            return 1
        socket = next(f for f in os.listdir(session.runtime) if f.startswith("wayland-") and not f.endswith(".lock"))
        ipc = next(os.path.join(session.runtime, f) for f in os.listdir(session.runtime) if f.startswith("sway-ipc"))
        env = {"WAYLAND_DISPLAY": socket, "SWAYSOCK": ipc}
        os.mkdir(os.path.join(own, "system"), 0o700)
        os.chown(os.path.join(own, "system"), session.uid, session.gid)

        def start(name):
            session.run(["swaymsg", "exec", "sh %s %s" % (starter, name)], env)

        def ended(name, seconds):
            code = os.path.join(own, name + ".code")
            if not idle_test.wait_for(lambda: os.path.exists(code) and open(code).read().strip(), seconds):
                return None
            return int(open(code).read())

        start("covered")
        time.sleep(6)
        black = []
        for output in ("HEADLESS-1", "HEADLESS-2"):
            shot = os.path.join(own, output + ".png")
            session.run(["grim", "-o", output, shot], env)
            colours = subprocess.run(["convert", shot, "-unique-colors", "-depth", "8", "txt:-"], capture_output=True,
                                     text=True).stdout.count("\n") - 1
            black.append(colours == 1 and "#000000" in subprocess.run(
                ["convert", shot, "-unique-colors", "-depth", "8", "txt:-"], capture_output=True, text=True).stdout)
            if output == "HEADLESS-1":
                check(colours > 1, NAME + ": the saver draws on the first output (%d colours)" % colours)
        check(black[1], NAME + ": the second output is covered black, not sway's grey")
        session.run(["wtype", "-k", "space"], env)
        check(ended("covered", 10) == 0, NAME + ": a key ends it, exit 0")

        def appears():
            tree = session.run(["swaymsg", "-t", "get_tree"], env).stdout
            return bool(tree) and shown(json.loads(tree))

        def reached(name):
            """Whether the compositor sent the saver a key: a press, a
            release, or a key held as its window took the keyboard."""
            if MODE != "wayland":
                return True
            log = open(os.path.join(own, name + ".log"), errors="replace").read()
            return re.search(r"wl_keyboard@\d+\.(key\(|enter\([^)]*array\[[1-9])", log) is not None

        # Keys at several times after the start, some as the saver's window
        # appears. A key can reach no keyboard of the saver's: its window was
        # not there yet, or (the seat has no keyboard but wtype's, which
        # comes with the key) the saver had not yet been given one. Another
        # key then, one that waits for the saver's keyboard, must end it.
        ends = {"clean": 0, "crashed": 0, "ignored": 0, "other": 0}
        missed = 0
        for n in range(KEYS):
            name = "key%d" % n
            start(name)
            time.sleep(0.3 + (n % 6) * 0.25)
            there = appears()
            session.run(["wtype", "-k", "space"], env)
            code = ended(name, 10 if there else 3)
            if code is None and not (there and reached(name)):
                missed += 1
                idle_test.wait_for(appears, 10, step=0.05)
                session.run(["wtype", "-s", "300", "-k", "space"], env)
                code = ended(name, 10)
            if code is None:
                session.run(["wtype", "-k", "space"], env)
                ended(name, 10)
            ends["clean" if code == 0 else "ignored" if code is None else "crashed" if code >= 128 else "other"] += 1
        check(ends["clean"] == KEYS,
              "%s: %d keys from a virtual keyboard: %d clean ends, %d crashes, %d ignored, %d other exits"
              " (%d reached no keyboard of the saver's and were sent again)"
              % (NAME, KEYS, ends["clean"], ends["crashed"], ends["ignored"], ends["other"], missed))
    finally:
        session.close()
    return result()


if __name__ == "__main__":
    sys.exit(main())
