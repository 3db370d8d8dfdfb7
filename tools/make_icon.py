#!/usr/bin/python3
"""Draws resources/dovrelin.ico, the program's icon: one 32 x 32 image in 16
colours, an open scroll with lines of writing on black. Given a name ending
in .png it writes the same picture as a PNG, the icon desktops show.

usage: tools/make_icon.py [OUTPUT.ico | OUTPUT.png]
"""
import struct
import sys
import zlib

# The 16 colours of the standard VGA palette, as blue, green, red, 0.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]
BLACK, BROWN, GREY, YELLOW, WHITE = 0, 3, 8, 11, 15


def draw():
    """Rows top to bottom of palette indexes."""
    image = [[BLACK] * 32 for _ in range(32)]
    for y in range(6, 26):  # the parchment
        for x in range(6, 26):
            image[y][x] = WHITE
    for x0 in (3, 26):  # the two rollers
        for y in range(4, 28):
            for x in range(x0, x0 + 3):
                image[y][x] = BROWN if x == x0 + 1 else YELLOW
    for y in range(9, 24, 3):  # lines of writing, set from the right
        for x in range(9 + (y % 4), 23):
            image[y][x] = GREY
    return image


def ico(image):
    rows = b""
    for row in reversed(image):  # bitmaps store their rows bottom up
        rows += bytes((row[x] << 4) | row[x + 1] for x in range(0, 32, 2))
    mask = b"\0" * (4 * 32)  # every pixel opaque
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(rows) + len(mask), 0, 0, 16, 0)
    data = header + palette + rows + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(data), 22)
    return directory + data


def png(image):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    rows = b"".join(b"\0" + bytes(row) for row in image)  # filter type 0 before each row
    palette = b"".join(bytes(rgb) for rgb in PALETTE)
    header = struct.pack(">IIBBBBB", 32, 32, 8, 3, 0, 0, 0)  # 8-bit palette indexes
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "resources/dovrelin.ico"
    with open(output, "wb") as f:
        f.write(png(draw()) if output.endswith(".png") else ico(draw()))


if __name__ == "__main__":
    main()
