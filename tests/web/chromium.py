"""Debian's Chromium, headless, driven through the DevTools protocol over a
pipe (--remote-debugging-pipe), with Python's standard library alone: a
fresh profile each time, nothing fetched from the network, one page whose
device pixels the caller sets.

    with Chromium() as browser:
        page = browser.page(640, 480)
        page.open("file:///.../dovrelin.html")
        picture = page.picture()   # {"count", "us", "png"} of the next picture
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"

# What the page tells its watcher, through a binding of the protocol's.
WATCHER = """
window.addEventListener("dovrelin-picture", function (e) {
  const canvas = document.getElementById("dovrelin");
  dovrelinReport(JSON.stringify({kind: "picture", count: e.detail.count, us: e.detail.us,
                                 png: canvas.toDataURL("image/png")}));
});
new MutationObserver(function () {
  if (document.body && document.body.dataset.exit !== undefined && !window.dovrelinToldExit) {
    window.dovrelinToldExit = true;
    dovrelinReport(JSON.stringify({kind: "exit", code: Number(document.body.dataset.exit),
                                   said: document.getElementById("said").textContent}));
  }
}).observe(document, {attributes: true, subtree: true, childList: true});
"""


def missing():
    """Why the browser cannot be used here; None when it can."""
    if not os.path.exists(CHROMIUM):
        return "chromium is not installed (scripts/setup installs it)"
    return None


def _as_fds_3_and_4(reading, writing):
    """In the child: the pipe's ends where Chromium looks for them."""
    import fcntl
    reading, writing = (fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (reading, writing))  # out of the way
    os.dup2(reading, 3)
    os.dup2(writing, 4)


class ProtocolError(Exception):
    pass


class Chromium:
    """Headless with software compositing; or, given an X server (the
    tests' Xvfb), a browser in a window of its full size there with the
    browser's own choice of compositing, as a user's runs."""

    def __init__(self, extra_flags=(), x=None):
        self.profile = tempfile.mkdtemp(prefix="dovrelin-chromium-")
        if x is None:
            mode = ["--headless", "--disable-gpu"]
        else:
            mode = ["--kiosk", "--window-position=0,0", "--window-size=%d,%d" % x.size]
        flags = mode + [
            "--remote-debugging-pipe",
            "--user-data-dir=" + self.profile,
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-first-run", "--disable-quic", "--no-default-browser-check",
        ] + list(extra_flags)
        # Chromium's sandbox cannot run as root, and only there is it given up.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        self.process = subprocess.Popen(
            [CHROMIUM] + flags + ["about:blank"], env=x.env if x else None, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=open(os.environ.get("DOVRELIN_CHROMIUM_LOG", os.devnull), "w"), close_fds=False,
            preexec_fn=lambda: _as_fds_3_and_4(to_browser_r, from_browser_w))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self._events = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.process.poll() is None:
            try:
                self.call("Browser.close", timeout=5)
            except (ProtocolError, OSError, TimeoutError):
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def _send(self, message):
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")

    def _receive(self, deadline):
        import select
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("the browser did not answer in time")
            ready, _, _ = select.select([self._from_browser], [], [], left)
            if ready:
                chunk = os.read(self._from_browser, 1 << 20)
                if not chunk:
                    raise ProtocolError("the browser closed its pipe")
                self._buffer += chunk
        message, _, self._buffer = self._buffer.partition(b"\0")
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=30):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._send(message)
        deadline = time.monotonic() + timeout
        while True:
            reply = self._receive(deadline)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise ProtocolError("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            if "method" in reply:
                self._events.append(reply)

    def event(self, accept, timeout):
        """The first event (taken from the queue) for which accept(event) is true."""
        deadline = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self._events):
                if accept(e):
                    return self._events.pop(i)
            self._events.append(self._receive(deadline))

    def page(self, width, height, scale=1, screen=None):
        """A page of `width` x `height` CSS pixels at `scale` device pixels
        each, on a screen of `screen` (width, height) CSS pixels, by default
        the page's own size (as in a kiosk)."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, session, width, height, scale, screen or (width, height))


class Page:
    def __init__(self, browser, session, width, height, scale, screen):
        self.browser = browser
        self.session = session
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": False,
            "screenWidth": screen[0], "screenHeight": screen[1]})
        self.call("Runtime.addBinding", {"name": "dovrelinReport"})
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": WATCHER})

    def call(self, method, params=None, timeout=30):
        return self.browser.call(method, params, self.session, timeout)

    def before_load(self, source):
        """Script the page runs before its own."""
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def open(self, url):
        self.call("Page.navigate", {"url": url})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise ProtocolError(result["exceptionDetails"].get("text", "exception"))
        return result["result"].get("value")

    def report(self, kind, timeout):
        def accept(e):
            return (e.get("sessionId") == self.session and e["method"] == "Runtime.bindingCalled"
                    and json.loads(e["params"]["payload"])["kind"] == kind)
        return json.loads(self.browser.event(accept, timeout)["params"]["payload"])

    def picture(self, timeout=60):
        """The next picture the saver finished: its count, the microseconds
        since the start, and the canvas as PNG bytes."""
        p = self.report("picture", timeout)
        p["png"] = base64.b64decode(p["png"].split(",", 1)[1])
        return p

    def exit(self, timeout=30):
        """How the program ended: its exit code and what the page said."""
        return self.report("exit", timeout)

    def key(self, code="KeyA", key="a", vk=65):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "code": code, "key": key,
                                                  "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk})

    def mouse_move(self, x, y):
        self.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
