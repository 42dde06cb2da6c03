#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the licence identifier line at the head of every source file of Quillock.

    scripts/add_spdx.py            adds the line where it is missing (running it again changes
                                   nothing)
    scripts/add_spdx.py --check    changes nothing; lists the files without the line and exits
                                   with status 1 when there is one

The line goes first, in the file's own comment syntax; only a "#!" line of a script and the
"<?xml ...?>" declaration of an XML file stay in front of it, since both must open the file.
The files are the ones git tracks (every file below the top folder when it is no git
checkout). Generated tables, pictures, test data, documentation and packaging files whose
format allows no comment are left as they are.
"""

import argparse
import os
import subprocess
import sys

IDENTIFIER = "SPDX-License-Identifier: GPL-3.0-or-later"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Comment syntax by file suffix, as (opening, closing).
BY_SUFFIX = {
    ".h": ("// ", ""),
    ".hpp": ("// ", ""),
    ".c": ("// ", ""),
    ".cc": ("// ", ""),
    ".cpp": ("// ", ""),
    ".py": ("# ", ""),
    ".sh": ("# ", ""),
    ".cmake": ("# ", ""),
    ".desktop": ("# ", ""),
    ".xml": ("<!-- ", " -->"),
    ".qrc": ("<!-- ", " -->"),
    ".1": ('.\\" ', ""),
}
BY_NAME = {
    "CMakeLists.txt": ("# ", ""),
}
# Folders whose files are data, not source: the fuzzing seeds, and the tests' fixtures (exports
# of other programs, kept byte for byte as those programs wrote them).
SKIPPED_FOLDERS = ("fuzz/seeds/",)
SKIPPED_FOLDER_NAMES = ("fixtures",)
SHELLS = ("sh", "bash", "python3", "python")


def tracked_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True,
                             check=True).stdout
        return [f for f in out.decode().split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith((".git", "build"))]
            found += [os.path.relpath(os.path.join(folder, f), root) for f in files]
        return found


def comment_syntax(relative, first_line):
    if relative.startswith(SKIPPED_FOLDERS):
        return None
    if any(part in SKIPPED_FOLDER_NAMES for part in relative.split("/")[:-1]):
        return None
    name = os.path.basename(relative)
    if name in BY_NAME:
        return BY_NAME[name]
    suffix = os.path.splitext(name)[1]
    if suffix in BY_SUFFIX:
        return BY_SUFFIX[suffix]
    # A script without a suffix (.ci/run) is known by its "#!" line.
    if not suffix and first_line.startswith("#!"):
        interpreter = first_line[2:].split()
        words = [os.path.basename(w) for w in interpreter]
        if any(w in SHELLS for w in words):
            return ("# ", "")
    return None


def has_identifier(lines):
    return any("SPDX-License-Identifier:" in line for line in lines[:3])


def insertion_point(lines):
    """How many lines stay in front of the identifier."""
    if lines and (lines[0].startswith("#!") or lines[0].startswith("<?xml")):
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="list the files without the line and fail when there is one")
    parser.add_argument("--root", default=ROOT, help="the top folder of the project")
    args = parser.parse_args()

    missing = []
    for relative in sorted(tracked_files(args.root)):
        path = os.path.join(args.root, relative)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        try:
            with open(path, encoding="utf-8", newline="") as f:
                text = f.read()
        except UnicodeDecodeError:
            continue
        lines = text.splitlines(keepends=True)
        syntax = comment_syntax(relative, lines[0] if lines else "")
        if syntax is None or has_identifier(lines):
            continue
        missing.append(relative)
        if args.check:
            continue
        opening, closing = syntax
        newline = "\r\n" if lines and lines[0].endswith("\r\n") else "\n"
        at = insertion_point(lines)
        if at and not lines[at - 1].endswith(("\n", "\r")):
            lines[at - 1] += newline
        lines.insert(at, f"{opening}{IDENTIFIER}{closing}{newline}")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("".join(lines))

    if args.check:
        for relative in missing:
            print(f"no licence identifier: {relative}")
        if missing:
            print(f"{len(missing)} source files lack '{IDENTIFIER}'; "
                  "scripts/add_spdx.py adds it", file=sys.stderr)
            return 1
        return 0
    for relative in missing:
        print(f"added: {relative}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
