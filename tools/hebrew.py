#!/usr/bin/python3
"""Hebrew lines of the quotation file: between UTF-8 text in reading order
and the stored bytes, which are codes of the program's Hebrew font in display
order (the first byte is the leftmost glyph).

Bytes 0x60 to 0x7A are the 27 Hebrew letters, alef to tav; the other bytes
from 0x20 to 0x7E are the ASCII characters themselves (no lower-case Latin).

usage: tools/hebrew.py encode 'TEXT'   prints the stored bytes
       tools/hebrew.py decode 'BYTES'  prints the text in reading order
"""
import re
import sys

ALEF, TAV = 0x05D0, 0x05EA
MIRRORED = str.maketrans("()[]{}<>", ")(][}{><")
# Runs that read left to right inside a right-to-left line.
LEFT_TO_RIGHT = re.compile(r"[0-9A-Z]+(?:[.,:][0-9A-Z]+)*")


def _visual(text):
    """Reading order to display order, or back: the same operation."""
    reversed_text = text[::-1].translate(MIRRORED)
    return LEFT_TO_RIGHT.sub(lambda m: m.group(0)[::-1], reversed_text)


def encode(text):
    """UTF-8 Hebrew in reading order to the stored bytes."""
    out = bytearray()
    for ch in _visual(text):
        code = ord(ch)
        if ALEF <= code <= TAV:
            out.append(0x60 + code - ALEF)
        elif 0x20 <= code <= 0x7E and not 0x61 <= code <= 0x7A and code != 0x60:
            out.append(code)
        else:
            raise ValueError("cannot store %r in a Hebrew line" % ch)
    return bytes(out)


def decode(data):
    """Stored bytes to Hebrew text in reading order."""
    chars = []
    for b in data:
        if 0x60 <= b <= 0x7A:
            chars.append(chr(ALEF + b - 0x60))
        elif 0x20 <= b <= 0x7E:
            chars.append(chr(b))
        else:
            raise ValueError("byte 0x%02X is not in a Hebrew line" % b)
    return _visual("".join(chars))


def main(argv):
    if len(argv) != 3 or argv[1] not in ("encode", "decode"):
        sys.exit(__doc__.strip())
    try:
        if argv[1] == "encode":
            sys.stdout.buffer.write(encode(argv[2]) + b"\n")
        else:
            print(decode(argv[2].encode("latin-1")))
    except ValueError as error:
        sys.exit("hebrew: %s" % error)


if __name__ == "__main__":
    main(sys.argv)
