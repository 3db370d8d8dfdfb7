#!/usr/bin/python3
"""Draws the program's icon, an open scroll with lines of writing on black,
from one description of its shapes on a 32 x 32 grid:

  tools/make_icon.py [--size N] OUTPUT.png   the icon at N x N pixels (32 unless told), in 32-bit colour
  tools/make_icon.py OUTPUT.ico              the icon for today's Windows: 16, 20, 24, 32, 40, 48, 64
                                             and 256 pixels in 32-bit colour, the 256 as a PNG inside
  tools/make_icon.py [--program OUTPUT.ico]  the icon the program carries (resources/dovrelin.ico unless
                                             told): one 32 x 32 image in the 16 colours of the VGA palette

At 32 pixels, and at every multiple of 32, each pixel takes one colour of
the grid; at other sizes a pixel on a shape's edge mixes the colours it
covers.
"""
import struct
import sys
import zlib

# The 16 colours of the standard VGA palette, as red, green, blue.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]
BLACK, BROWN, GREY, YELLOW, WHITE = 0, 3, 8, 11, 15
GRID = 32
WINDOWS_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def shapes():
    """Rectangles (left, top, right, bottom, colour) on the grid, painted in order."""
    yield 0, 0, GRID, GRID, BLACK
    yield 6, 6, 26, 26, WHITE  # the parchment
    for x0 in (3, 26):  # the two rollers
        yield x0, 4, x0 + 3, 28, YELLOW
        yield x0 + 1, 4, x0 + 2, 28, BROWN
    for y in range(9, 24, 3):  # lines of writing, set from the right
        yield 9 + (y % 4), y, 23, y + 1, GREY


def grid():
    """Rows top to bottom of palette indexes: the shapes at one pixel a square."""
    image = [[BLACK] * GRID for _ in range(GRID)]
    for left, top, right, bottom, colour in shapes():
        for y in range(top, bottom):
            image[y][left:right] = [colour] * (right - left)
    return image


def draw(size):
    """Rows top to bottom of (red, green, blue, alpha): each pixel the
    colours of the shapes weighted by the share of it they cover."""
    scale = size / GRID
    image = [[(0.0, 0.0, 0.0)] * size for _ in range(size)]
    for left, top, right, bottom, colour in shapes():
        x0, x1, y0, y1 = left * scale, right * scale, top * scale, bottom * scale
        for y in range(int(y0), min(size, int(-(-y1 // 1)))):
            cover_y = min(y + 1, y1) - max(y, y0)
            row = image[y]
            for x in range(int(x0), min(size, int(-(-x1 // 1)))):
                share = cover_y * (min(x + 1, x1) - max(x, x0))
                row[x] = tuple(old + (new - old) * share for old, new in zip(row[x], PALETTE[colour]))
    return [[tuple(round(c) for c in pixel) + (255,) for pixel in row] for row in image]


def png(image):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    size = len(image)
    rows = b"".join(b"\0" + b"".join(bytes(pixel) for pixel in row) for row in image)  # filter type 0 each row
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit red, green, blue, alpha
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def bitmap(image):
    """A 32-bit icon image: its header, the rows bottom up as blue, green,
    red, alpha, and the mask of one bit a pixel (every pixel opaque)."""
    size = len(image)
    rows = b"".join(bytes((b, g, r, a)) for row in reversed(image) for r, g, b, a in row)
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
    return header + rows + mask


def ico(images):
    """An icon file of (size, bits per pixel, colours, data) entries."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, colours, data in images:
        side = size % 256  # 0 means 256
        directory += struct.pack("<BBBBHHII", side, side, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    return directory + b"".join(data for _, _, _, data in images)


def windows_icon():
    return ico([(size, 32, 0, png(draw(size)) if size == 256 else bitmap(draw(size))) for size in WINDOWS_SIZES])


def program_icon():
    rows = b"".join(bytes((row[x] << 4) | row[x + 1] for x in range(0, GRID, 2)) for row in reversed(grid()))
    mask = b"\0" * (4 * GRID)  # every pixel opaque
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, GRID, 2 * GRID, 1, 4, 0, len(rows) + len(mask), 0, 0, 16, 0)
    return ico([(GRID, 4, 16, header + palette + rows + mask)])


def main(args):
    size, program = GRID, False
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--size" and args and args[0].isdigit() and 0 < int(args[0]) <= 1024:
            size = int(args.pop(0))
        elif option == "--program":
            program = True
        else:
            sys.exit("make_icon.py: bad option %s (usage: make_icon.py [--size N] OUTPUT.png | OUTPUT.ico"
                     " | --program OUTPUT.ico; N from 1 to 1024)" % option)
    if not args:
        args, program = ["resources/dovrelin.ico"], True
    output = args[0]
    if output.endswith(".png"):
        data = png(draw(size))
    elif output.endswith(".ico"):
        data = program_icon() if program else windows_icon()
    else:
        sys.exit("make_icon.py: %s: the output's name ends in .png or .ico" % output)
    with open(output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
