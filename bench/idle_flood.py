#!/usr/bin/env python3
"""dovrelin-idle's memory under a flood of Inhibit calls: the watcher on a
private Xvfb and session bus (as the idle tests run it), one program calling
Inhibit 60,000 times on one connection, many calls in flight at once. Shows
the watcher's resident memory at the start, after the flood, and after the
program left the bus, how many calls were granted and refused, and whether
the memory stayed within 2 MB of the start. Run as root, as the idle tests
are (the session runs as the user dovrelin-test).

    bench/idle_flood.py [BUILD_DIR] [CALLS]"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "idle"))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import idle_test  # noqa: E402
from harness import Xvfb  # noqa: E402

BOUND_KB = 2048


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(next(line.split()[1] for line in f if line.startswith("VmRSS:")))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    calls = int(sys.argv[2]) if len(sys.argv) > 2 else 60000
    idle_test.WATCHER = os.path.join(os.path.abspath(build), "dovrelin-idle")
    with Xvfb(800, 600) as x:
        session = idle_test.Session()
        try:
            # A long wait: the saver stays away, only the service is at work.
            watcher = idle_test.Watcher(session, {"DISPLAY": x.display}, args=["--minutes", "60"])
            time.sleep(2)
            start = rss_kb(watcher.process.pid)
            began = time.monotonic()
            flood = idle_test.peer(session, "flood", "flood", str(calls))
            answer = idle_test.said(session, "flood", "granted ", 600)
            took = time.monotonic() - began
            flooded = rss_kb(watcher.process.pid)
            flood.stdin.close()
            flood.wait(30)
            time.sleep(1)
            left = rss_kb(watcher.process.pid)
            owner = session.run(["/usr/bin/python3", idle_test.BUS_PEER, "owner"]).stdout.strip()
            print("%d Inhibit calls on one connection in %.1f s: %s" % (calls, took, answer))
            print("watcher RSS: %d kB at the start, %d kB after the flood (%+d kB), %d kB after the program left"
                  % (start, flooded, flooded - start, left))
            print("org.freedesktop.ScreenSaver after the flood: %s; within %d kB of the start: %s"
                  % (owner, BOUND_KB, "yes" if max(flooded, left) - start <= BOUND_KB else "NO"))
            return 0 if owner == "owned" and max(flooded, left) - start <= BOUND_KB else 1
        finally:
            session.close()


if __name__ == "__main__":
    sys.exit(main())
