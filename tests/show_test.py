#!/usr/bin/env python3
"""The show goes on where it stopped: starts one after another, each keeping
its place, show what one endless run shows, picture for picture; a place
that is missing, broken or another file's means the start; --from-start
neither reads nor writes it; a user's own quotation file has a place of its
own. Headless, so every picture can be compared byte for byte.

    show_test.py DOVRELIN SOURCE_DIR"""
import filecmp
import glob
import os
import re
import subprocess
import sys
import tempfile

from harness import check, result

BINARY, SOURCE = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="dovrelin-show-")
system = os.path.join(work, "system")
os.mkdir(system, 0o700)


def run(state, *args):
    """One headless run of one quotation (or the cycles asked); its pictures."""
    folder = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, DOVRELIN_SYSTEM_DIR=system, XDG_STATE_HOME=state, TMPDIR=work)
    cycles = [] if "--cycles" in args else ["--cycles", "1"]
    done = subprocess.run([BINARY, "--headless", "--speed", "0", "--snapshot", folder] + cycles + list(args),
                          env=env, capture_output=True, text=True, timeout=120)
    pictures = sorted(glob.glob(os.path.join(folder, "*.png")))
    return done, pictures


def same(a, b):
    return filecmp.cmp(a, b, shallow=False)


def places(state):
    return sorted(glob.glob(os.path.join(state, "dovrelin", "show-*")))


# One endless run: the pictures every later case is measured by.
_, endless = run(os.path.join(work, "unused"), "--cycles", "30")
check(len(endless) == 30, "one run of 30 quotations shows 30 pictures")

state = os.path.join(work, "state")
shown = [run(state, "--continue")[1] for _ in range(30)]
check(all(len(p) == 1 for p in shown), "each start shows its one picture")
matching = sum(1 for p, e in zip(shown, endless) if p and same(p[0], e))
check(matching == 30, "30 starts in a row show the 30 pictures of one run, all 27 records in order and the "
      "credits again (%d of 30 alike)" % matching)
check(not same(shown[0][0], shown[1][0]), "the second start shows another quotation than the first")
check(len(places(state)) == 1, "one place kept for the shipped quotations (%s)" % places(state))

# Without --continue the headless back end starts at the start, and so does
# --from-start; neither moves the kept place.
with open(places(state)[0]) as f:
    kept = f.read()
for args in ([], ["--continue", "--from-start"]):
    _, pictures = run(state, *args)
    with open(places(state)[0]) as f:
        check(pictures and same(pictures[0], endless[0]) and f.read() == kept,
              "%s: the credits, and the place kept as it was" % (" ".join(args) or "headless alone"))

# A place that cannot be trusted is the start, without a word.
with open(places(state)[0]) as f:
    good = f.read()
offset = next(line for line in good.splitlines() if line.startswith("offset "))
broken = {
    "empty": "",
    "cut short": good[:-10],
    "no last newline": good[:-1],
    "another version": good.replace("dovrelin show 1", "dovrelin show 2"),
    "another quotation file": re.sub(r"quotations [0-9a-f]+", "quotations 0123456789abcdef", good),
    "inside a record": good.replace(offset, "offset 5"),
    "past the end": good.replace(offset, "offset 99999999"),
    "beyond 32 bits": good.replace(offset, "offset 4294967296"),
    "a sign": good.replace(offset, "offset -1"),
    "binary noise": "\x00\xff" * 40,
    "an extra line": good + "more\n",
}
for name, text in broken.items():
    with open(places(state)[0], "w") as f:
        f.write(text)
    done, pictures = run(state, "--continue")
    check(done.returncode == 0 and done.stderr == "" and pictures and same(pictures[0], endless[0]),
          "a kept place %s: the start, silently (%s)" % (name, done.stderr.strip()))
    _, pictures = run(state, "--continue")
    check(pictures and same(pictures[0], endless[1]), "a kept place %s: written anew, the show goes on" % name)

# A user's own quotations have their own place; the shipped ones keep theirs.
mine_txt, mine = os.path.join(work, "mine.txt"), os.path.join(work, "mine.inp")
with open(mine_txt, "w") as f:
    f.write("NEW one\nArial\n1 255 200 0\nWho is wise?\ndvhebrew\n0 0 0 0\nArial\n255 255 255\nAvot 4:1\n"
            "NEW two\nArial\n1 0 200 255\nWho is strong?\ndvhebrew\n0 0 0 0\nArial\n255 255 255\nAvot 4:1\nEND\n")
subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "build_quotations.py"), "--from-utf8", mine_txt, mine],
               check=True, capture_output=True)
_, own = run(os.path.join(work, "unused-own"), "--quotes", mine, "--cycles", "3")
before = {p: open(p).read() for p in places(state)}
firsts = [run(state, "--continue", "--quotes", mine)[1] for _ in range(3)]
check(all(p and same(p[0], e) for p, e in zip(firsts, own)), "an own file goes on in its own order, and round")
check(len(places(state)) == 2 and all(open(p).read() == before[p] for p in before),
      "an own file has a place of its own; the shipped file's is untouched")

# A place that cannot be kept is said in one line; the show itself ran well.
blocked = os.path.join(work, "a-file")
open(blocked, "w").close()
done, pictures = run(blocked, "--continue")
check(done.returncode == 0 and pictures and len(done.stderr.strip().splitlines()) == 1 and
      "cannot keep where the show stopped" in done.stderr, "no place to keep it: one line (%s)" % done.stderr.strip())

subprocess.run(["rm", "-rf", work])
sys.exit(result())
