#!/usr/bin/python3
"""Shows that the XScreenSaver settings file, the manual page and --help,
all made from the host's option table, agree with the option parser.

usage: host_docs_test.py BUILD_DIR DOVRELIN
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

build, binary = sys.argv[1], sys.argv[2]
xml_file, man_file = f"{build}/dovrelin.xml", f"{build}/dovrelin.6"
faults = []
SHIPPED_QUOTATIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "quotations.inp")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


# XScreenSaver's settings program reads the file with libxml2.
lint = run("xmllint", "--noout", xml_file)
if lint.returncode != 0:
    sys.exit(f"xmllint rejects {xml_file}: {lint.stderr.strip()}")

# The daemon runs the hack named by the file with the command's argument.
root = ET.parse(xml_file).getroot()
if root.tag != "screensaver" or root.get("name") != "dovrelin":
    faults.append(f"the file names <{root.tag} name={root.get('name')!r}>, not the program dovrelin")
commands = [c.get("arg") for c in root.iter("command")]
if commands != ["--root"]:
    faults.append(f"the command's arguments are {commands}, not ['--root']")

# Every command line the settings dialog can build is one the program takes:
# each argument alone, a number at its low, high and default values.
lines = []
for element in root.iter():
    for attribute in ("arg", "arg-set", "arg-unset"):
        arg = element.get(attribute)
        if arg is None:
            continue
        if "%" not in arg:
            lines.append(arg.split())
            continue
        if element.tag == "file":  # a file the user picks: the shipped quotations stand in
            lines.append(arg.replace("%", SHIPPED_QUOTATIONS).split())
            continue
        values = [element.get(v) for v in ("low", "high", "default")]
        if None in values:
            faults.append(f"{arg}: no low, high and default to try it with")
        elif element.get("type") == "slider" and not any("." in v for v in values):
            # XScreenSaver makes a slider of whole steps when no value has a point.
            faults.append(f"{arg}: a slider of whole steps ({', '.join(values)})")
        lines += [arg.replace("%", v).split() for v in values if v is not None]
lines.append([word for line in lines for word in line])
for line in lines:
    taken = run(binary, *line, "--version")
    if taken.returncode != 0:
        faults.append(f"dovrelin refuses the settings' command line {' '.join(line)}: {taken.stderr.strip()}")

# The manual page renders without a warning, for the version the program reports.
page = run("groff", "-man", "-Tascii", "-P-cbou", "-ww", man_file)
if page.returncode != 0 or page.stderr:
    faults.append(f"groff warns about {man_file}: {page.stderr.strip()}")
version = " ".join(run(binary, "--version").stdout.split()[:2])  # "Dovrelin X.Y.Z"
if version not in page.stdout:
    faults.append(f"the manual page is not for {version!r}")

# Every option --help lists is in the manual page.
help_text = run(binary, "--help").stdout
options = re.findall(r"^  (--[a-z-]+)", help_text, re.M)
if not options:
    faults.append("--help lists no options")
for option in options:
    if not re.search(r"(^|\s)" + re.escape(option) + r"(\s|$)", page.stdout, re.M):
        faults.append(f"{option} is in --help but not in the manual page")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
