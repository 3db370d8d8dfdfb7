"""What is on a private X server's screen, read straight from its frame
buffer (Xvfb -fbdir keeps it in a file): fast enough to follow the saver's
animation frame by frame, even at 3840 x 2160. A screenshot is the screen's
pixels as bytes, four a pixel: blue, green, red and one unused."""
import mmap
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Xvfb  # noqa: E402

NEON = (255, 0, 102)  # the credits' English lines

# The 20 static colours of the standard Windows palette, and black.
STATIC_COLOURS = {
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (192, 220, 192), (166, 202, 240), (255, 251, 240), (160, 160, 164), (128, 128, 128),
    (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
}


def pixel(colour):
    """A colour as the screenshot's bytes hold it."""
    red, green, blue = colour
    return bytes((blue, green, red))


class FrameBufferX(Xvfb):
    """Xvfb whose screen can be read at any moment without asking the server."""

    def __init__(self, width, height):
        self.folder = tempfile.mkdtemp(prefix="dovrelin-fb-")
        # No pointer drawn: the one the window manager gives the desktop would be taken for the saver's drawing.
        super().__init__(width, height, "-fbdir", self.folder, "-nocursor")

    def __enter__(self):
        super().__enter__()
        with open(os.path.join(self.folder, "Xvfb_screen0"), "rb") as f:
            self.map = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        field = lambda n: int.from_bytes(self.map[4 * n:4 * n + 4], "big")  # noqa: E731
        # An XWD file: a header of 32-bit fields, the colour map, the pixels.
        layout = (field(7), field(11), field(12), field(14), field(15), field(16))
        width, height = self.size
        if layout != (0, 32, width * 4, 0xFF0000, 0xFF00, 0xFF):
            raise RuntimeError("the X server's frame buffer is not 32-bit BGRX: %s" % (layout,))
        self.start = field(0) + field(19) * 12
        self.black = bytes(width * height * 4)
        return self

    def __exit__(self, *exc):
        self.map.close()
        super().__exit__(*exc)
        shutil.rmtree(self.folder, ignore_errors=True)

    def grab(self):
        return self.map[self.start:self.start + len(self.black)]

    def lit(self, shot):
        """Whether anything on the screen is not black (the unused bytes aside)."""
        return shot != self.black and any(shot[channel::4].strip(b"\0") for channel in range(3))


def colours(shot):
    """Every colour on the screen, as (red, green, blue)."""
    return {((v >> 16) & 255, (v >> 8) & 255, v & 255) for v in set(memoryview(shot).cast("I"))}


def places(shot, width, colour):
    """(x, y) of every pixel of one colour."""
    target, found, at = pixel(colour), [], shot.find(pixel(colour))
    while at >= 0:
        if at % 4 == 0:
            found.append((at // 4 % width, at // 4 // width))
        at = shot.find(target, at + 1)
    return found


def cap_height(shot, width, colour=NEON):
    """The height in real pixels of the first capital of the topmost line in
    `colour`: the left column of its stem, which runs from the top of the
    capital to the base line (the D of the credits). None without such a line."""
    spots = places(shot, width, colour)
    if not spots:
        return None
    rows = {y for _, y in spots}
    bottom = min(rows)
    while bottom + 1 in rows:
        bottom += 1
    line = [(x, y) for x, y in spots if y <= bottom]
    left = min(x for x, _ in line)
    stem = [y for x, y in line if x == left]
    return max(stem) - min(stem) + 1


class Animation:
    """One picture's animation as the screen showed it: from the first pixel
    that was not black to the last change before the screen stood still;
    `changes`, how many looks at the screen found it changed since the look
    before."""

    def __init__(self, began, ended, shots, samples, changes=0):
        self.began, self.ended, self.shots, self.samples, self.changes = began, ended, shots, samples, changes

    def seconds(self):
        return self.ended - self.began

    def changes_a_second(self):
        return self.changes / self.seconds() if self.seconds() > 0 else 0.0


def watch(x, still=1.5, within=60, keep_every=None, sample=None):
    """Follows the screen until it stays unchanged for `still` seconds after
    something was drawn. Keeps the last screenshot, and with `keep_every`
    the first and one about every so many seconds of the animation;
    `sample()` is called at every look, its results kept with the times (a
    benchmark reads CPU times there). None when nothing was drawn within
    `within` seconds."""
    began = ended = None
    shots, samples, previous, kept, changes = [], [], None, 0.0, 0
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        shot = x.grab()
        now = time.monotonic()
        if sample:
            samples.append((now, sample()))
        if began is None:
            if x.lit(shot):
                began = ended = kept = now
                if keep_every:
                    shots.append(shot)
        elif shot != previous:
            ended = now
            changes += 1
            if keep_every and now - kept >= keep_every:
                shots.append(shot)
                kept = now
        elif now - ended >= still:
            shots.append(shot)
            return Animation(began, ended, shots, samples, changes)
        previous = shot
        time.sleep(0.005)
    return None
