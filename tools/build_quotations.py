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
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hebrew  # noqa: E402
from quotes_limits import LIMITS  # noqa: E402

SOURCE = "tools/quotations.src"
OUTPUT = "resources/quotations.inp"
ENGLISH_WIDTH = 50  # characters an English line of the shipped file may have on screen
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECKER = os.environ.get("DOVRELIN_CHECKER") or os.path.join(TOP, "build", "dovrelin_check_quotes")
BOM = b"\xef\xbb\xbf"
LINE_END = re.compile(rb"\r\n|\r|\n")
COUNT = re.compile(r"[+-]?[0-9]+")
# The characters a message shows as themselves, as the program's own
# messages do (quotes/shown.cpp); any other is shown by its code alone, so
# that no control or change of direction reaches the terminal.
VISIBLE = [(0x21, 0x7E), (0xA1, 0xAC), (0xAE, 0x17F), (0x192, 0x192), (0x2C6, 0x2C6), (0x2DC, 0x2DC),
           (0x386, 0x3CE), (0x400, 0x45F), (0x5D0, 0x5EA), (0x5F3, 0x5F4), (0x2010, 0x2027), (0x2030, 0x203A),
           (0x20AC, 0x20AC), (0x2122, 0x2122)]


def shown(ch):
    code = "U+%04X" % ord(ch)
    if any(first <= ord(ch) <= last for first, last in VISIBLE):
        return "'%s' (%s)" % (ch, code)
    return code


def decode_lines(data):
    """The source's lines, and the first byte of each that belongs to no
    UTF-8 character (it stands as U+FFFD), by line number. A byte order mark
    at the start is dropped; CR LF, CR and LF each end a line."""
    if data.startswith(BOM):
        data = data[len(BOM):]
    parts = LINE_END.split(data)
    if parts[-1] == b"":
        parts.pop()
    lines, problems = [], {}
    for number, part in enumerate(parts, 1):
        text, i = "", 0
        while True:
            try:
                text += part[i:].decode("utf-8")
                break
            except UnicodeDecodeError as error:
                text += part[i:i + error.start].decode("utf-8") + "\ufffd"
                problems.setdefault(number, "byte 0x%02X does not belong to a UTF-8 character" % part[i + error.start])
                i += error.start + 1
        lines.append(text)
    return lines, problems


def build(lines, english_limit=LIMITS["kTextLimit"], problems=None):
    """The saver's file made of the source's lines, each line of it the line
    of the same number, as well as it can be ('?' for what has no place);
    and every line that cannot be made, as {line: what}, its first problem
    each. Where a record breaks, the rest of it is carried over as it is, and
    the making goes on at the next NEW or END line."""
    problems = dict(problems or {})
    out = [b""] * len(lines)
    pos = 0

    def problem(number, what):
        problems.setdefault(number, what)

    def take(kind, limit):
        nonlocal pos
        if pos >= len(lines):
            problem(pos + 1, "the source ends inside a record, where its %s should be" % kind)
            return None
        line = lines[pos]
        pos += 1
        if len(line) > limit:
            problem(pos, "the %s has %d characters, more than %d" % (kind, len(line), limit))
        return line

    def ansi(number, said=True):
        made = b""
        for ch in lines[number - 1]:
            try:
                made += ch.encode("cp1252")
            except UnicodeEncodeError:
                if said:
                    problem(number, "%s is not a character of Windows-1252" % shown(ch))
                made += b"?"
        out[number - 1] = made

    def plain(kind, limit):
        if take(kind, limit) is None:
            return False
        ansi(pos)
        return True

    def count(kind):
        line = take(kind, LIMITS["kNumbersLimit"])
        if line is None:
            return None
        ansi(pos)
        words = line.split()
        if not words or not COUNT.fullmatch(words[0]):
            problem(pos, "the %s begins with no count" % kind)
            return None
        n = int(words[0])
        if not 0 <= n <= LIMITS["kMaxLines"]:
            problem(pos, "a count of %s lines; 0 to %d are allowed" % (words[0], LIMITS["kMaxLines"]))
            return None
        return n

    def hebrew_line():
        line = take("Hebrew line", LIMITS["kTextLimit"])
        if line is None:
            return False
        out[pos - 1], unstored = hebrew.encode_as_possible(line)
        if unstored:
            problem(pos, "cannot store %s in a Hebrew line" % shown(unstored))
        return True

    def language(name, is_hebrew):
        if not plain(name + " face line", LIMITS["kFaceLimit"]):
            return False
        n = count(name + " count line")
        if n is None:
            return False
        for _ in range(n):
            if not (hebrew_line() if is_hebrew else plain(name + " line", english_limit)):
                return False
        return True

    def record():
        return (language("English", False) and language("Hebrew", True) and
                plain("source face line", LIMITS["kFaceLimit"]) and
                plain("source colour line", LIMITS["kNumbersLimit"]) and
                plain("source line", LIMITS["kTextLimit"]))

    def resync():
        nonlocal pos
        while pos < len(lines) and not lines[pos].startswith(("NEW", "END")):
            pos += 1
            ansi(pos, said=False)

    while True:
        marker = take("marker line", LIMITS["kMarkerLimit"])
        if marker is None:
            break
        ansi(pos)
        if marker.startswith("END"):
            for number in range(pos + 1, len(lines) + 1):
                ansi(number)
            break
        begun = marker.startswith("NEW")
        if not begun:
            problem(pos, "a record begins with NEW")
        if not begun or not record():
            resync()
    text = b"".join(line + b"\r\n" for line in out)
    return text + b"\0" * (-len(text) % 512), problems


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


def report(source, problems):
    """Says each problem, FILE:LINE first ("FILE: what" for the file as a
    whole), in line order."""
    for number, what in sorted(problems, key=lambda p: p[0]):
        sys.stderr.write("%s%s: %s\n" % (source, ":%d" % number if number else "", what))


def made_file(source, english_limit):
    """The saver's file made of a source file, and each line that cannot be
    made: {line: what}."""
    try:
        with open(source, "rb") as f:
            data = f.read()
    except OSError as error:
        sys.exit("build_quotations: %s: %s" % (source, error.strerror))
    lines, problems = decode_lines(data)
    return build(lines, english_limit, problems)


def from_utf8(source, output):
    """A file of the user's made and checked as the Windows settings do it:
    every problem of the source is said, as the check finds it in what was
    made, under the source's name and lines; the output is written only when
    there is none."""
    data, problems = made_file(source, LIMITS["kTextLimit"])
    last_line = data.count(b"\n")

    def accept(part):
        run = subprocess.run([checker(), part], capture_output=True, text=True, errors="replace")
        said = list(problems.items())
        for line in run.stderr.splitlines():
            m = re.match(r"(?:([0-9]+):)? (.*)", line[len(part) + 1:]) if line.startswith(part + ":") else None
            number, what = (int(m.group(1) or 0), m.group(2)) if m else (0, line)
            # A line the making could not make is said once, as the making
            # says it; when the source ends inside a record, the check's
            # word on the zero fill after the last line is said already.
            if not any(n == number or (n > last_line and number > last_line) for n in problems):
                said.append((number, what))
        report(source, said)
        taken = not problems and run.returncode == 0
        if taken:
            sys.stdout.write(run.stdout.replace(part, output))
        return taken

    return write_file(data, output, accept)


def build_file(source, english_limit):
    """The built bytes of a source file; every problem of it is said, and
    the tool stops."""
    data, problems = made_file(source, english_limit)
    if problems:
        report(source, problems.items())
        sys.exit(1)
    return data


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
        sys.exit(0 if from_utf8(args[1], args[2]) else 2)
    if len(args) > 2 or args[:1] and args[0].startswith("--"):
        sys.exit(__doc__.strip())
    write_file(build_file(args[0] if args else SOURCE, ENGLISH_WIDTH), args[1] if len(args) > 1 else OUTPUT)


if __name__ == "__main__":
    main()
