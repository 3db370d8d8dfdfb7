#!/usr/bin/python3
"""Builds resources/quotations.inp, the program's quotation file, from
tools/quotations.src, where people write and check it.

The source has the file's lines in UTF-8, Hebrew lines in reading order. The
built file has every line ending in CR LF, English and source lines in
Windows-1252, Hebrew lines as the Hebrew font's byte codes in display order
(tools/hebrew.py), and zero bytes after the text up to a whole multiple of
512 bytes.

usage: tools/build_quotations.py [SOURCE] [OUTPUT]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hebrew  # noqa: E402

SOURCE = "tools/quotations.src"
OUTPUT = "resources/quotations.inp"
ENGLISH_WIDTH = 50  # characters an English line may have on screen
LINE_LIMIT = 77     # longest text line the reader takes whole
FACE_LIMIT = 61


class SourceError(Exception):
    pass


def build(lines):
    out = []
    pos = 0

    def take(kind, limit=LINE_LIMIT):
        nonlocal pos
        if pos >= len(lines):
            raise SourceError("the source ends inside a record, where its %s should be" % kind)
        line = lines[pos]
        pos += 1
        if len(line) > limit:
            raise SourceError("line %d: the %s has %d characters, more than %d" % (pos, kind, len(line), limit))
        return line

    def ansi(line):
        try:
            return line.encode("cp1252")
        except UnicodeEncodeError as error:
            raise SourceError("line %d: %s" % (pos, error))

    def count_line(kind):
        line = take(kind, 125)
        count = int(line.split()[0])
        if not 0 <= count <= 4:
            raise SourceError("line %d: a count of %d lines; 0 to 4 are allowed" % (pos, count))
        out.append(ansi(line))
        return count

    while True:
        marker = take("marker line", 125)
        out.append(ansi(marker))
        if marker.startswith("END"):
            break
        if not marker.startswith("NEW"):
            raise SourceError("line %d: a record begins with NEW" % pos)
        out.append(ansi(take("English face line", FACE_LIMIT)))
        for _ in range(count_line("English count line")):
            out.append(ansi(take("English line", ENGLISH_WIDTH)))
        out.append(ansi(take("Hebrew face line", FACE_LIMIT)))
        for _ in range(count_line("Hebrew count line")):
            line = take("Hebrew line")
            try:
                out.append(hebrew.encode(line))
            except ValueError as error:
                raise SourceError("line %d: %s" % (pos, error))
        out.append(ansi(take("source face line", FACE_LIMIT)))
        out.append(ansi(take("source colour line", 125)))
        out.append(ansi(take("source line")))
    out.extend(ansi(line) for line in lines[pos:])
    text = b"".join(line + b"\r\n" for line in out)
    return text + b"\0" * (-len(text) % 512)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else OUTPUT
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    try:
        data = build(lines)
    except (SourceError, ValueError) as error:
        sys.exit("build_quotations: %s: %s" % (source, error))
    with open(output + ".part", "wb") as f:
        f.write(data)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
