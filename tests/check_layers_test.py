#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The layers check itself: a tree that keeps the rules passes, and each way of breaking them is
caught, including the include forms that once slipped through."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "check_layers.py"

LIBRARIES = {
    "store": "add_library(quillock_store STATIC a.cpp)\n",
    "views": "add_library(quillock_views STATIC v.cpp)\n"
             "target_link_libraries(quillock_views PUBLIC quillock_store)\n",
    "frame": "add_library(quillock_frame STATIC f.cpp)\n"
             "target_link_libraries(quillock_frame PUBLIC quillock_views quillock_store)\n",
}
GOOD = {
    "store/a.cpp": '#include "store/a.h"\n',
    "views/v.cpp": '#include "store/RecordTree.h"\nvoid Show(const RecordTree& tree);\n',
    "frame/f.cpp": '#include "views/v.h"\n#include <views/w.h>\nclass RecordTree;\n',
}
# Each case adds or replaces one file of the good tree; every one must fail the check.
BAD = {
    "store includes a view with quotes": ("store/a.cpp", '#include "views/v.h"\n'),
    "store includes a view with brackets": ("store/a.cpp", "#include <views/v.h>\n"),
    "store includes a view by a relative path": ("store/b.cpp", '#include "../views/v.h"\n'),
    "a view includes the frame": ("views/v.cpp", "#include <frame/f.h>\n"),
    "the store uses Qt": ("store/a.cpp", "#include <QString>\n"),
    "a view holds a tree it could change": ("views/v.cpp", "void Edit(RecordTree& tree);\n"),
    "a view keeps a tree pointer": ("views/v.cpp", "RecordTree* m_tree = nullptr;\n"),
    "the frame makes a tree of its own": ("frame/f.cpp", "void F() {\n    RecordTree tree;\n}\n"),
    "the frame casts const away": ("frame/f.cpp",
                                   "auto& t = const_cast<RecordTree&>(doc.Tree());\n"),
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for folder, cmake in LIBRARIES.items():
            (pathlib.Path(root) / folder).mkdir()
            (pathlib.Path(root) / folder / "CMakeLists.txt").write_text(cmake)
        for name, text in files.items():
            (pathlib.Path(root) / name).write_text(text)
        return subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)


def main():
    failures = []
    good = run(GOOD)
    if good.returncode != 0:
        failures.append("the good tree fails: " + good.stdout)
    for case, (name, text) in BAD.items():
        result = run({**GOOD, name: text})
        if result.returncode == 0:
            failures.append("not caught: " + case)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
