#!/usr/bin/python3
"""Hebrew lines of the quotation file: between UTF-8 text in reading order
and the stored bytes, which are codes of the program's Hebrew font in display
order (the first byte is the leftmost glyph).

Bytes 0x60 to 0x7A are the 27 Hebrew letters, alef to tav; the other bytes
from 0x20 to 0x7E are the ASCII characters themselves (no lower-case Latin).
These bytes stand in the quotation file's table of limits, quotes/limits.def.

usage: tools/hebrew.py encode 'TEXT'   prints the stored bytes
       tools/hebrew.py decode 'BYTES'  prints the text in reading order
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quotes_limits import LIMITS  # noqa: E402

ALEF = LIMITS["kAlef"]
ALEF_BYTE = LIMITS["kAlefByte"]
LETTERS = LIMITS["kHebrewLetters"]
FIRST_PLAIN, LAST_PLAIN = LIMITS["kFirstPlainByte"], LIMITS["kLastPlainByte"]
MIRRORED = str.maketrans("()[]{}<>", ")(][}{><")
# Runs that read left to right inside a right-to-left line.
LEFT_TO_RIGHT = re.compile(r"[0-9A-Z]+(?:[.,:][0-9A-Z]+)*")


def _visual(text):
    """Reading order to display order, or back: the same operation."""
    reversed_text = text[::-1].translate(MIRRORED)
    return LEFT_TO_RIGHT.sub(lambda m: m.group(0)[::-1], reversed_text)


def encode_as_possible(text):
    """UTF-8 Hebrew in reading order to the stored bytes, '?' for what has no
    place there; and the first such character in display order, or None."""
    out = bytearray()
    unstored = None
    for ch in _visual(text):
        code = ord(ch)
        if ALEF <= code < ALEF + LETTERS:
            out.append(ALEF_BYTE + code - ALEF)
        elif FIRST_PLAIN <= code <= LAST_PLAIN and not ALEF_BYTE <= code < ALEF_BYTE + LETTERS:
            out.append(code)
        else:
            out.append(ord("?"))
            unstored = unstored or ch
    return bytes(out), unstored


def encode(text):
    """UTF-8 Hebrew in reading order to the stored bytes."""
    data, unstored = encode_as_possible(text)
    if unstored:
        raise ValueError("cannot store %r in a Hebrew line" % unstored)
    return data


def decode(data):
    """Stored bytes to Hebrew text in reading order."""
    chars = []
    for b in data:
        if ALEF_BYTE <= b < ALEF_BYTE + LETTERS:
            chars.append(chr(ALEF + b - ALEF_BYTE))
        elif FIRST_PLAIN <= b <= LAST_PLAIN:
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
