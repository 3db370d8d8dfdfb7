#!/usr/bin/python3
"""Builds resources/quotations.inp, the program's quotation file, from
tools/quotations.src, where people write and check it; and turns a user's own
quotations, written the same way, into a file for `dovrelin --quotes FILE`.

The source has the file's lines in UTF-8, Hebrew lines in reading order. The
built file has every line ending in CR LF, English and source lines in
Windows-1252, Hebrew lines as the Hebrew font's byte codes in display order
(tools/hebrew.py), and zero bytes after the text up to a whole multiple of
512 bytes.

usage: tools/build_quotations.py [SOURCE] [OUTPUT]
           the shipped file (English lines of at most 50 characters)
       tools/build_quotations.py --from-utf8 SOURCE OUTPUT
           a file of your own, then checked as --quotes checks it
       tools/build_quotations.py --check FILE...
           checks files in the saver's format as --quotes does
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hebrew  # noqa: E402

SOURCE = "tools/quotations.src"
OUTPUT = "resources/quotations.inp"
ENGLISH_WIDTH = 50  # characters an English line of the shipped file may have on screen
LINE_LIMIT = 77     # longest text line the reader takes whole
FACE_LIMIT = 61
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECKER = os.environ.get("DOVRELIN_CHECKER") or os.path.join(TOP, "build", "dovrelin_check_quotes")


class SourceError(Exception):
    pass


def build(lines, english_limit=ENGLISH_WIDTH):
    out = []
    pos = 0

    def take(kind, limit=LINE_LIMIT):
        nonlocal pos
        if pos >= len(lines):
            raise SourceError("%d: the source ends inside a record, where its %s should be" % (pos + 1, kind))
        line = lines[pos]
        pos += 1
        if len(line) > limit:
            raise SourceError("%d: the %s has %d characters, more than %d" % (pos, kind, len(line), limit))
        return line

    def ansi(line, number=None):
        try:
            return line.encode("cp1252")
        except UnicodeEncodeError as error:
            raise SourceError("%d: %s" % (number or pos, error))

    def count_line(kind):
        line = take(kind, 125)
        words = line.split()
        if not words or not words[0].lstrip("+-").isdigit():
            raise SourceError("%d: the %s begins with no count" % (pos, kind))
        count = int(words[0])
        if not 0 <= count <= 4:
            raise SourceError("%d: a count of %d lines; 0 to 4 are allowed" % (pos, count))
        out.append(ansi(line))
        return count

    while True:
        marker = take("marker line", 125)
        out.append(ansi(marker))
        if marker.startswith("END"):
            break
        if not marker.startswith("NEW"):
            raise SourceError("%d: a record begins with NEW" % pos)
        out.append(ansi(take("English face line", FACE_LIMIT)))
        for _ in range(count_line("English count line")):
            out.append(ansi(take("English line", english_limit)))
        out.append(ansi(take("Hebrew face line", FACE_LIMIT)))
        for _ in range(count_line("Hebrew count line")):
            line = take("Hebrew line")
            try:
                out.append(hebrew.encode(line))
            except ValueError as error:
                raise SourceError("%d: %s" % (pos, error))
        out.append(ansi(take("source face line", FACE_LIMIT)))
        out.append(ansi(take("source colour line", 125)))
        out.append(ansi(take("source line")))
    out.extend(ansi(line, number) for number, line in enumerate(lines[pos:], pos + 1))
    text = b"".join(line + b"\r\n" for line in out)
    return text + b"\0" * (-len(text) % 512)


def check(files):
    """Runs the saver's own check of a quotation file (built with the
    program; made here when it is missing)."""
    if not os.access(CHECKER, os.X_OK):
        subprocess.run(["cmake", "-S", TOP, "-B", os.path.join(TOP, "build")], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(TOP, "build"), "--target", "dovrelin_check_quotes"],
                       check=True, stdout=subprocess.DEVNULL)
    return subprocess.run([CHECKER] + files).returncode


def convert(source, output, english_limit):
    try:
        # A byte order mark, which some Windows editors put first, is no text.
        with open(source, encoding="utf-8-sig") as f:
            lines = f.read().split("\n")
    except (OSError, UnicodeDecodeError) as error:
        sys.exit("build_quotations: %s: %s" % (source, error))
    if lines and lines[-1] == "":
        lines.pop()
    lines = [line.rstrip("\r") for line in lines]
    try:
        data = build(lines, english_limit)
    except (SourceError, ValueError) as error:
        sys.exit("build_quotations: %s:%s" % (source, error))
    with open(output + ".part", "wb") as f:
        f.write(data)
    os.replace(output + ".part", output)


def main():
    args = sys.argv[1:]
    if args[:1] == ["--check"] and len(args) > 1:
        sys.exit(check(args[1:]))
    if args[:1] == ["--from-utf8"] and len(args) == 3:
        convert(args[1], args[2], LINE_LIMIT)
        sys.exit(check([args[2]]))
    if len(args) > 2 or args[:1] and args[0].startswith("--"):
        sys.exit(__doc__.strip())
    convert(args[0] if args else SOURCE, args[1] if len(args) > 1 else OUTPUT, ENGLISH_WIDTH)


if __name__ == "__main__":
    main()
