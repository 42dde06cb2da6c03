#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Holds every #include of the program to the arrows its CMake libraries declare.

Each top-level folder with an add_library() is one layer. A file may include headers of its own
folder and of the folders whose libraries its library links (target_link_libraries), nothing
else; the links themselves must form no loop, and the store must not use Qt. Prints every
include that breaks this and exits 1, so the test run fails on a wrong arrow.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
ADD_LIBRARY = re.compile(r"add_library\(\s*(quillock_\w+)\s+(?:STATIC|OBJECT|INTERFACE)")
LINKS = re.compile(r"target_link_libraries\(\s*(quillock_\w+)([^)]*)\)", re.S)
# "folder/x.h", <folder/x.h> and "../folder/x.h" all name a folder's header.
INCLUDE = re.compile(r'^\s*#\s*include\s+["<](?:\.\./)*([^">/.][^">/]*)/[^">]+[">]', re.M)
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<Q", re.M)
# Outside the store, the records of an open file change only through FileSession edits: a layer
# may see a RecordTree read-only, never hold one it could change, nor cast the const away.
MUTABLE_TREE = re.compile(
    r"(?<!const )\bRecordTree\s*[&*]|^\s*RecordTree\s+\w+\s*[;({]|const_cast<\s*RecordTree", re.M)
# Tests, benchmarks and fuzz targets reach into any layer they exercise.
NOT_LAYERS = {"tests", "bench", "fuzz"}


def layers():
    """library name -> folder, and library name -> set of linked quillock libraries."""
    folder_of, links = {}, {}
    for cmake in sorted(ROOT.glob("*/CMakeLists.txt")):
        if cmake.parent.name in NOT_LAYERS:
            continue
        text = re.sub(r"#[^\n]*", "", cmake.read_text())
        for name in ADD_LIBRARY.findall(text):
            folder_of[name] = cmake.parent.name
            links.setdefault(name, set())
        for name, args in LINKS.findall(text):
            links.setdefault(name, set()).update(
                a for a in re.findall(r"quillock_\w+", args) if a != "quillock_warnings")
    return folder_of, links


def find_loop(links):
    state = {}

    def visit(node, path):
        state[node] = "open"
        for dep in sorted(links.get(node, ())):
            if state.get(dep) == "open":
                return path + [node, dep]
            if dep not in state:
                loop = visit(dep, path + [node])
                if loop:
                    return loop
        state[node] = "done"
        return None

    for node in sorted(links):
        if node not in state:
            loop = visit(node, [])
            if loop:
                return loop
    return None


def main():
    folder_of, links = layers()
    problems = []
    loop = find_loop(links)
    if loop:
        problems.append("the libraries link in a loop: " + " -> ".join(loop))
    # A folder may hold more than one library (cli: the logic and the program); its files may
    # use what any of them links.
    allowed = {}
    for name, folder in folder_of.items():
        allowed.setdefault(folder, {folder}).update(
            folder_of[dep] for dep in links.get(name, ()) if dep in folder_of)
    for folder, may_use in sorted(allowed.items()):
        for source in sorted((ROOT / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".inc"):
                continue
            text = source.read_text(errors="replace")
            rel = source.relative_to(ROOT)
            for used in INCLUDE.findall(text):
                if used in allowed and used not in may_use:
                    problems.append(f"{rel} includes from {used}/, which {folder}/ does not link")
            if folder == "store" and QT_INCLUDE.search(text):
                problems.append(f"{rel} uses Qt; the store is standard C++ only")
            if folder != "store":
                for match in MUTABLE_TREE.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"{rel}:{line} holds a RecordTree it could change; records "
                                    "change only through FileSession edits")
    for problem in problems:
        print(problem)
    if not folder_of:
        print("no libraries found under", ROOT)
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
