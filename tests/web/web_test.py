#!/usr/bin/env python3
"""The web page in headless Chromium, beside the Linux build's headless host.

    web_test.py CASE PAGE DOVRELIN CHECK_QUOTES

CASE is one of:
  pictures  from file://: the first three pictures equal the headless
            host's snapshots, 0 pixels off, on the canvas at 640 x 480 and
            on the screen at a whole factor with black around; ?speed= is
            taken
  input     a key ends the show and the page says when it starts again; in
            a window of the desktop, a move does not end it and the first key
            asks for full screen, and leaving full screen ends it; a mouse
            move ends it where the page fills the screen
  place     the show goes on across loads of the page, as on a desktop:
            one after a key, one closed without a word, each the next
            quotation of the headless host's sequence; ?from-start shows the
            credits and keeps nothing; a broken kept place means the start,
            said nowhere; one that cannot be kept is said once
  quotes    from a server: ?quotes= with a broken file shows its problems as
            FILE:LINE, the same lines that --quotes gives, and shows nothing
            else; a good file is shown; a missing one and a bad ?speed= are
            said on the page; from file:// a quotation file cannot be fetched,
            and the page says so

Each browser has a fresh profile, and every page whose pictures are compared
asks for the show's start (?from-start), but for those of the place case.

Exit code 77 (skipped) when the page is not built or Chromium is missing."""
import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from chromium import Chromium, missing  # noqa: E402
from harness import check, result  # noqa: E402

SKIP = 77
CASE = sys.argv[1]
PAGE, DOVRELIN, CHECK_QUOTES = (os.path.abspath(a) for a in sys.argv[2:5])
SHIPPED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "quotations.inp")
def pixels_off(a, b):
    """How many pixels of two PNG files differ (ImageMagick's count)."""
    run = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    try:
        return int(float(run.stderr.split()[0]))
    except (ValueError, IndexError):
        return "not comparable: " + run.stderr.strip()


def snapshots(work, *args):
    """The headless host's first three pictures."""
    folder = os.path.join(work, "headless")
    env = dict(os.environ, DOVRELIN_SYSTEM_DIR=os.path.join(work, "system"), TMPDIR=work)
    os.makedirs(env["DOVRELIN_SYSTEM_DIR"], mode=0o700, exist_ok=True)
    subprocess.run([DOVRELIN, "--headless", "--cycles", "3", "--snapshot", folder, *args], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return [os.path.join(folder, "cycle-%04d.png" % n) for n in (1, 2, 3)]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def screenshot(page, path):
    return write(path, base64.b64decode(page.call("Page.captureScreenshot", {"format": "png"})["data"]))


def pictures(work):
    page_url = "file://" + os.path.abspath(PAGE) + "?from-start&speed=4"
    expected = snapshots(work)
    # The screen at x2, with black beside: a window of 1281 x 961 shows the
    # 640 x 480 desktop as 1280 x 960 at (0, 0).
    for n, png in enumerate(expected, 1):
        subprocess.run(["convert", png, "-scale", "200%", "-background", "black", "-gravity", "northwest",
                        "-extent", "1281x961", os.path.join(work, "x2-%d.png" % n)], check=True)
    # One page at a time: the browser throttles a page behind another.
    with Chromium() as browser:
        small = browser.page(640, 480)
        small.open(page_url)
        for n in (1, 2, 3):
            got = small.picture(90)
            check(got["count"] == n, "the page at 640x480 finished picture %d (it says %d)" % (n, got["count"]))
            canvas = write(os.path.join(work, "canvas-%d.png" % n), got["png"])
            off = pixels_off(expected[n - 1], canvas)
            check(off == 0, "picture %d on the canvas at 640x480 equals the headless snapshot (%s pixels off)"
                  % (n, off))
            if n == 1:
                # At speed 4 the credits take a quarter of their 7 s.
                check(got["us"] < 3.5e6, "?speed=4 is taken: the first picture after %.2f s" % (got["us"] / 1e6))
        small.call("Page.close")
        large = browser.page(1281, 961)
        large.open(page_url)
        for n in (1, 2, 3):
            large.picture(90)
            shot = screenshot(large, os.path.join(work, "screen-%d.png" % n))
            off = pixels_off(os.path.join(work, "x2-%d.png" % n), shot)
            check(off == 0, "picture %d on the screen at x2 in 1281x961, black beside, equals the headless "
                  "snapshot (%s pixels off)" % (n, off))


def input_ends(work):
    page_url = "file://" + os.path.abspath(PAGE) + "?speed=4"
    with Chromium() as browser:
        # As in a kiosk: the page fills the screen.
        kiosk = browser.page(640, 480)
        kiosk.open(page_url)
        kiosk.picture(60)
        kiosk.key()
        ended = kiosk.exit(10)
        check(ended["code"] == 0, "a key ends the show (exit code %s)" % ended["code"])
        check("starts again after a minute" in ended["said"],
              "the page then says when the show starts again: %r" % ended["said"].strip())
        moved = browser.page(640, 480)
        moved.open(page_url)
        moved.picture(60)
        moved.mouse_move(100, 100)  # where the pointer is first seen stands the cursor
        moved.mouse_move(300, 200)
        ended = moved.exit(10)
        check(ended["code"] == 0, "where the page fills the screen, a mouse move ends the show")
        # In a window of a larger screen.
        window = browser.page(640, 480, screen=(1280, 1024))
        window.open(page_url)
        window.picture(60)
        window.mouse_move(100, 100)
        window.mouse_move(300, 200)
        window.key()  # asks for full screen
        picture = window.picture(30)
        check(picture["count"] == 2, "in a window, the show goes on after a mouse move and the first key")
        fullscreen = window.evaluate("document.fullscreenElement !== null")
        window.key()
        ended = window.exit(10)
        check(ended["code"] == 0, "a key after it ends the show (it went full screen: %s)" % fullscreen)
        # Leaving full screen (Esc, which the browser keeps) is input too.
        left = browser.page(640, 480, screen=(1280, 1024))
        left.open(page_url)
        left.picture(60)
        left.key()
        left.picture(30)
        left.evaluate("document.exitFullscreen()")
        ended = left.exit(10)
        check(ended["code"] == 0, "leaving full screen ends the show")


def place(work):
    page_url = "file://" + os.path.abspath(PAGE) + "?speed=8"
    expected = snapshots(work)

    def shows(png, n):
        return pixels_off(expected[n - 1], write(os.path.join(work, "got.png"), png)) == 0

    with Chromium() as browser:
        # Each load: its query, the picture of the sequence it shows first,
        # how many it shows, and how it ends.
        for query, n, seen, how in (("", 1, 1, "key"), ("&from-start", 1, 2, "closed"), ("", 2, 1, "closed"),
                                    ("", 3, 1, "key")):
            page = browser.page(640, 480)
            page.open(page_url + query)
            got = page.picture(60)
            check(shows(got["png"], n), "a load%s after the last shows picture %d of the sequence first"
                  % (" with ?from-start" if query else "", n))
            for _ in range(seen - 1):
                page.picture(60)
            if how == "key":
                page.key()
                check(page.exit(10)["code"] == 0, "a key ends it")
            else:
                page.call("Page.close")
        page = browser.page(640, 480)
        page.open(page_url)
        page.picture(60)
        check(page.evaluate("Object.keys(localStorage).filter(k => k.startsWith('dovrelin-show-')).length") == 1,
              "the place is kept in the page's local storage, one item for the shipped quotations")
        # A kept place broken, or another's, is the start, silently.
        for what, broken in (("another file's", "dovrelin show 1\\nquotations 0000000000000000\\noffset 0\\nrandom 1\\n"),
                             ("broken", "dovrelin show 1\\nquotations")):
            page.evaluate("for (const k of Object.keys(localStorage)) localStorage.setItem(k, '%s')" % broken)
            page.call("Page.close")
            page = browser.page(640, 480)
            page.open(page_url)
            got = page.picture(60)
            check(shows(got["png"], 1) and page.evaluate("document.getElementById('said').textContent") == "",
                  "a kept place that is %s starts the show at the credits, and the page says nothing" % what)
        # A browser that keeps nothing for the page: said once, and the show goes on.
        page = browser.page(640, 480)
        page.before_load("Storage.prototype.setItem = function () { throw new DOMException('no', 'SecurityError'); };")
        page.open(page_url)
        for _ in range(3):
            page.picture(60)
        said = page.evaluate("document.getElementById('said').textContent").splitlines()
        check(said == ["dovrelin: cannot keep where the show stopped: the browser keeps nothing for this page"],
              "where the browser keeps nothing for the page, the page says so once in three pictures: %r" % said)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def quotes(work):
    site = os.path.join(work, "site")
    os.mkdir(site)
    shutil.copy(PAGE, os.path.join(site, "dovrelin.html"))
    # A record broken in two places, in the saver's format and in UTF-8.
    write(os.path.join(site, "bad.inp"), b"NEW\r\nArial\r\n7 1 1 1\r\n")
    write(os.path.join(site, "bad.txt"), "NEW\nArial\n1 255 200 0\nWho is wise?\ndvhebrew\n1 102 153 255\n"
          "\u05d0\u05d9\u05d6\u05d4\u05d5 \u2603\nArial\n255 255 255\nAvot 4:1\nEND\n".encode())
    # One record of the shipped file's, in the saver's format.
    with open(SHIPPED, "rb") as f:
        shipped = f.read()
    mine = write(os.path.join(site, "mine.inp"), shipped[shipped.index(b"NEW", 10):])
    said_by_check = subprocess.run([CHECK_QUOTES, "bad.inp"], cwd=site, capture_output=True, text=True).stderr
    expected = snapshots(work, "--quotes", mine)
    server = serve(site)
    base = "http://127.0.0.1:%d/dovrelin.html" % server.server_address[1]
    try:
        with Chromium() as browser:
            broken = browser.page(640, 480)
            broken.open(base + "?quotes=bad.inp")
            ended = broken.exit(30)
            lines = [line for line in ended["said"].splitlines() if line]
            check(ended["code"] == 2, "a broken file is refused (exit code %s)" % ended["code"])
            check(lines == said_by_check.splitlines() and any(line.startswith("bad.inp:3: ") for line in lines),
                  "its problems are shown as FILE:LINE, as --quotes gives them: %r" % lines)
            check(broken.evaluate("document.body.dataset.pictures === undefined"), "and the saver does not run")
            utf8 = browser.page(640, 480)
            utf8.open(base + "?quotes=bad.txt")
            ended = utf8.exit(30)
            check(ended["code"] == 2 and "bad.txt:7: " in ended["said"],
                  "a broken UTF-8 file is shown with FILE:LINE: %r" % ended["said"].strip())
            good = browser.page(640, 480)
            good.open(base + "?quotes=mine.inp&speed=8&from-start")
            got = good.picture(60)
            off = pixels_off(expected[0], write(os.path.join(work, "mine-1.png"), got["png"]))
            check(off == 0, "a good file is shown: its first picture equals the headless one (%s pixels off)" % off)
            for query, said in (("?quotes=none.inp", "cannot read the quotation file none.inp: the server answered 404"),
                                ("?speed=fast", "?speed=fast: the speed is a number from 0.01 to 1000")):
                page = browser.page(640, 480)
                page.open(base + query)
                ended = page.exit(30)
                check(ended["code"] == 2 and said in ended["said"], "%s is said on the page: %r"
                      % (query, ended["said"].strip()))
            local = browser.page(640, 480)
            local.open("file://" + os.path.join(site, "dovrelin.html") + "?quotes=mine.inp")
            ended = local.exit(30)
            check(ended["code"] == 2 and "put the page and the file on a web server" in ended["said"],
                  "from file://, the page says a quotation file needs a server: %r" % ended["said"].strip())
    finally:
        server.shutdown()


def main():
    if not os.path.exists(PAGE):
        print("skipped: %s is not built (emscripten not installed? scripts/setup installs it; "
              "scripts/test builds the page)" % PAGE)
        return SKIP
    if missing():
        print("skipped: " + missing())
        return SKIP
    work = tempfile.mkdtemp(prefix="dovrelin-web-")
    try:
        {"pictures": pictures, "input": input_ends, "place": place, "quotes": quotes}[CASE](work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return result()


if __name__ == "__main__":
    sys.exit(main())
