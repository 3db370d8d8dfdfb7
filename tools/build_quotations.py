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
import tempfile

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


def checker():
    """The saver's own check of quotation files, built with the program;
    made here when it is missing."""
    if not os.access(CHECKER, os.X_OK):
        subprocess.run(["cmake", "-S", TOP, "-B", os.path.join(TOP, "build")], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", os.path.join(TOP, "build"), "--target", "dovrelin_check_quotes"],
                       check=True, stdout=subprocess.DEVNULL)
    return CHECKER


def check(files):
    return subprocess.run([checker()] + files).returncode


def check_as(part, output):
    """Whether the check takes the file at `part`; what it says is said of
    `output`, the name the file will have."""
    run = subprocess.run([checker(), part], capture_output=True, text=True)
    sys.stdout.write(run.stdout.replace(part, output))
    sys.stderr.write(run.stderr.replace(part, output))
    return run.returncode == 0


def build_file(source, english_limit):
    """The built bytes of a source file; a byte order mark before the first
    line, as some editors write, is dropped."""
    try:
        with open(source, encoding="utf-8-sig") as f:
            lines = f.read().split("\n")
    except (OSError, UnicodeDecodeError) as error:
        sys.exit("build_quotations: %s: %s" % (source, error))
    if lines and lines[-1] == "":
        lines.pop()
    lines = [line.rstrip("\r") for line in lines]
    try:
        return build(lines, english_limit)
    except (SourceError, ValueError) as error:
        sys.exit("build_quotations: %s:%s" % (source, error))


def write_file(data, output, accept=lambda part: True):
    """Writes `output` whole, under a temporary name beside it until
    `accept` takes that file: one it refuses leaves an earlier output as it
    was."""
    folder, name = os.path.split(os.path.abspath(output))
    part = None
    try:
        fd, part = tempfile.mkstemp(prefix="." + name + ".", suffix=".part", dir=folder)
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        if not accept(part):
            return False
        os.chmod(part, 0o666 & ~current_umask())
        os.replace(part, output)
        return True
    except OSError as error:
        sys.exit("build_quotations: %s: %s" % (output, error))
    finally:
        if part and os.path.exists(part):
            os.unlink(part)


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def main():
    args = sys.argv[1:]
    if args[:1] == ["--check"] and len(args) > 1:
        sys.exit(check(args[1:]))
    if args[:1] == ["--from-utf8"] and len(args) == 3:
        data = build_file(args[1], LINE_LIMIT)
        sys.exit(0 if write_file(data, args[2], lambda part: check_as(part, args[2])) else 2)
    if len(args) > 2 or args[:1] and args[0].startswith("--"):
        sys.exit(__doc__.strip())
    write_file(build_file(args[0] if args else SOURCE, ENGLISH_WIDTH), args[1] if len(args) > 1 else OUTPUT)


if __name__ == "__main__":
    main()
