#!/usr/bin/env python3
"""The CPU of saver builds over their first seconds, side by side, each on an
Xvfb of its own, with the 60 Hz reference client beside them: a quicker look
than live_bench.py, without traces or phases.

    bench/side_by_side.py [--seconds 60] [--runs 3] [--size WxH] LABEL=PATH/dovrelin ...

Prints the medians: the client's CPU, its X server's (from the client's
start), the start's (client and X, 0.3 s after it), % of one core, and each
build against the reference. The reference client is the one built beside the
first program (in its bench/ folder). The order of the clients turns each run."""
import argparse
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from harness import Xvfb  # noqa: E402

START_S = 0.3


def cpu_ns(pid):
    """CPU time of all of a process's threads so far, in nanoseconds."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def one_run(clients, size, seconds):
    """Each client on its own X server at once: [(client ms, X ms, start ms, % of a core)]."""
    with contextlib.ExitStack() as stack:
        servers = [stack.enter_context(Xvfb(*size)) for _ in clients]
        roots = [tempfile.mkdtemp(prefix="dovrelin-side-") for _ in clients]
        before = [cpu_ns(x.process.pid) for x in servers]
        processes = []
        began = time.monotonic()
        for x, root, (_, path) in zip(servers, roots, clients):
            # A state of its own: every run shows the same quotations.
            os.makedirs(os.path.join(root, "temp"))
            env = dict(x.env, DOVRELIN_SYSTEM_DIR=os.path.join(root, "system"), TMPDIR=os.path.join(root, "temp"),
                       XDG_STATE_HOME=os.path.join(root, "state"))
            processes.append(subprocess.Popen([path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        pairs = list(zip(processes, servers, before))
        time.sleep(max(0.0, began + START_S - time.monotonic()))
        start = [cpu_ns(p.pid) + cpu_ns(x.process.pid) - b for p, x, b in pairs]
        time.sleep(max(0.0, began + seconds - time.monotonic()))
        end = [(cpu_ns(p.pid), cpu_ns(x.process.pid) - b) for p, x, b in pairs]
        wall = time.monotonic() - began
        for p in processes:
            p.terminate()
            p.wait()
        for root in roots:
            shutil.rmtree(root, ignore_errors=True)
    return [(own / 1e6, x / 1e6, s / 1e6, 100.0 * (own + x) / 1e9 / wall) for s, (own, x) in zip(start, end)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("programs", nargs="+", metavar="LABEL=PATH")
    args = parser.parse_args()
    size = tuple(int(v) for v in args.size.split("x"))
    clients = []
    for arg in args.programs:
        label, _, path = arg.rpartition("=")
        clients.append((label or path, os.path.abspath(path)))
    reference = os.path.join(os.path.dirname(clients[0][1]), "bench", "dovrelin_x_reference")
    if not os.access(reference, os.X_OK):
        sys.exit("side_by_side: no reference client at %s (build the bench targets)" % reference)
    clients.append(("reference", reference))
    results = {label: [] for label, _ in clients}
    for run in range(args.runs):
        turn = run % len(clients)
        order = clients[turn:] + clients[:turn]
        for (label, _), figures in zip(order, one_run(order, size, args.seconds)):
            results[label].append(figures)
    for label, _ in clients:
        rows = results[label]
        own, x, start, share = (statistics.median(row[i] for row in rows) for i in range(4))
        print("%-12s client %7.1f ms  X %7.1f ms  start %5.1f ms  %.3f %%   runs: %s" %
              (label, own, x, start, share, " ".join("%.3f" % row[3] for row in rows)))
    floor = statistics.median(row[3] for row in results["reference"])
    for label, _ in clients[:-1]:
        print("%-12s %.2f x the reference" % (label, statistics.median(row[3] for row in results[label]) / floor))


if __name__ == "__main__":
    main()
