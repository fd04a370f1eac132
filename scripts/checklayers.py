#!/usr/bin/env python3
"""Checks that every #include of the project's C++ sources follows the layer order.

    scripts/checklayers.py [ROOT]      # ROOT: the source tree (default: this script's ../)
    scripts/checklayers.py --self-test # runs the checker on small trees made for the purpose

Headers are included from the repository root ("song/event.h"), so the first
folder of an include names the layer it reaches. MAY_INCLUDE below is the one
table of the layer order: each folder, lowest first, with the folders it may
include besides itself. On top of the table:

- UI: a ui/ subfolder, platform/qt/ and app/ are the Qt side. They may also
  include the UI of the folders their row names; everything else is core and
  never includes any UI nor a Qt header.
- Tests: tests/, bench/ and fuzz/ subfolders follow their folder's row (ui/tests/
  the UI's) and may also include the test helpers (tests/) of their own folder
  and of the folders the row names. Nothing else includes test code.

Build trees (any folder holding a CMakeCache.txt) and hidden folders are not
read. Every file must sit in a folder of the table, so a new folder gets its
row before its first file lands. Exit status 1 and one line per fault when an
include breaks a rule.
"""
import os
import re
import shutil
import sys
import tempfile

# Each folder with the lower folders it may include, lowest layer first.
# Folders in one layer (transport, libraries, trackops; views, editors,
# score; app and tools) do not include each other.
MAY_INCLUDE = {
    "strings": "",
    "platform": "strings",
    "controls": "strings platform",
    "song": "strings platform controls",
    "files": "strings platform controls song",
    # The engine library links nothing of the program; the program binds it
    # at run time.
    "engine": "",
    "settings": "strings platform controls song files engine",
    "document": "strings platform controls song files engine settings",
    "transport": "strings platform controls song files engine settings document",
    "libraries": "strings platform controls song files engine settings document",
    "trackops": "strings platform controls song files engine settings document",
    "clipboard": "strings platform controls song files engine settings document",
    # The system exclusive librarian and the import of dump files into a track.
    "sysex": "strings platform controls song files engine settings document transport",
    # Rendering a song to an audio file: the transport on simulated time.
    "render": "strings platform controls song files engine settings document transport",
    "windows": "strings platform controls song files engine settings document transport libraries trackops "
    "clipboard sysex",
    # The event dialogs and the Event menu's edits: every event window opens them.
    "eventdialogs": "strings platform controls song files engine settings document transport libraries "
    "trackops clipboard sysex windows",
    "views": "strings platform controls song files engine settings document transport libraries trackops "
    "clipboard sysex windows eventdialogs",
    "editors": "strings platform controls song files engine settings document transport libraries trackops "
    "clipboard sysex windows eventdialogs",
    "score": "strings platform controls song files engine settings document transport libraries trackops "
    "clipboard sysex windows eventdialogs",
    "app": "strings platform controls song files engine settings document transport libraries trackops "
    "clipboard sysex render windows eventdialogs views editors score",
    "tools/kvtool": "strings platform controls song files engine settings document transport libraries "
    "trackops clipboard sysex render windows eventdialogs views editors score",
    # Build helpers linked into test and fuzz programs.
    "cmake": "",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inc", ".c", ".cc", ".cpp", ".cxx")
TEST_PARTS = ("tests", "bench", "fuzz")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER_RE = re.compile(r"^(Q[A-Za-z0-9]*|Qt[A-Za-z0-9]*/.*)$")
# Headers a build step writes next to its objects (moc, uic) are not in the tree.
GENERATED_RE = re.compile(r"(^|/)(moc_[^/]*|ui_[^/]*\.h|[^/]*\.moc)$")


def Rows(table):
    """The table as folder -> set of folders it may include, checked for names
    that are not folders of the table and for a folder reaching itself through
    others (which would make two layers one)."""
    rows = {folder: set(text.split()) for folder, text in table.items()}
    for folder, allowed in rows.items():
        unknown = allowed - rows.keys()
        if unknown:
            raise ValueError(f"layer table: {folder} names unknown folders {sorted(unknown)}")
    order = list(rows)
    for folder, allowed in rows.items():
        above = [other for other in allowed if order.index(other) >= order.index(folder)]
        if above:
            raise ValueError(f"layer table: {folder} names folders at or above itself {sorted(above)}")
    return rows


def Folder(path, rows):
    """The table folder a repository path belongs to (the longest row that is a
    prefix of it), or None."""
    best = None
    for folder in rows:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def Part(path, rows):
    """(folder, is_ui, test) for a repository path: test is the path's test
    subfolder ("X/tests", "X/ui/bench", ...) or None."""
    folder = Folder(path, rows)
    if folder is None:
        return None
    inner = path[len(folder) + 1 :].split("/")[:-1]
    is_ui = folder == "app" or (folder == "platform" and inner[:1] == ["qt"]) or "ui" in inner
    test = None
    for depth, name in enumerate(inner):
        if name in TEST_PARTS:
            test = "/".join([folder] + inner[: depth + 1])
            break
    return folder, is_ui, test


def CheckInclude(source, target, rows):
    """The reason the include of target by source breaks a rule, or None."""
    src_folder, src_ui, src_test = Part(source, rows)
    part = Part(target, rows)
    if part is None:
        return "the included file is in no folder of the layer table"
    dst_folder, dst_ui, dst_test = part
    if dst_folder != src_folder and dst_folder not in rows[src_folder]:
        return f"{src_folder}/ may not include {dst_folder}/ (layer order)"
    if dst_ui and not src_ui:
        return "core code includes UI code"
    if dst_test is not None:
        if src_test is None:
            return "only tests, benchmarks and fuzz targets include test code"
        if dst_test != src_test and not dst_test.endswith("/tests"):
            return "another folder's benchmark or fuzz code is not a test helper"
    return None


def SourceFiles(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(
            d for d in dirs if not d.startswith(".") and not os.path.exists(os.path.join(top, d, "CMakeCache.txt"))
        )
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def Check(root, table=MAY_INCLUDE):
    """Every fault in the tree at root, as "path:line: text"."""
    rows = Rows(table)
    faults = []
    for source in SourceFiles(root):
        if Part(source, rows) is None:
            faults.append(f"{source}: this folder has no row in the layer table (scripts/checklayers.py)")
            continue
        _, src_ui, _ = Part(source, rows)
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as stream:
            lines = stream.read().splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE_RE.match(line)
            if not match:
                continue
            quote, name = match.groups()
            where = f"{source}:{number}: #include {quote}{name}{'>' if quote == '<' else quote}"
            if quote == "<":
                if not src_ui and QT_HEADER_RE.match(name):
                    faults.append(f"{where}: a Qt header outside the UI")
                continue
            if GENERATED_RE.search(name):
                continue
            target = None
            for base in ("", os.path.dirname(source)):
                candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
                if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
                    target = candidate
                    break
            if target is None:
                faults.append(f"{where}: not found from the repository root")
                continue
            reason = CheckInclude(source, target, rows)
            if reason:
                faults.append(f"{where}: {reason}")
    return faults


# Trees for the self-test: files (path -> text) and the number of faults the
# check must find. The last column says what the case is for.
SELF_TEST_TABLE = {"strings": "", "platform": "strings", "song": "strings platform", "files": "song platform strings",
                   "engine": "", "transport": "strings platform song files engine"}
SELF_TEST_CASES = [
    ({"song/a.h": '#include "platform/p.h"\n#include "strings/s.h"\n', "platform/p.h": "", "strings/s.h": ""}, 0,
     "includes of lower layers pass"),
    ({"song/a.h": '#include "files/f.h"\n', "files/f.h": ""}, 1, "an upward include fails"),
    ({"song/a.h": '  #  include "files/f.h" // late\n', "files/f.h": ""}, 1, "spaces in the directive"),
    ({"engine/e.cpp": '#include "song/a.h"\n', "song/a.h": ""}, 1, "the engine reaches nothing"),
    ({"transport/t.cpp": '#include "../files/f.h"\n', "files/f.h": ""}, 0, "a relative path to a lower layer"),
    ({"song/a.cpp": '#include "../files/f.h"\n', "files/f.h": ""}, 1, "a relative path upward"),
    ({"song/a.cpp": '#include "x.h"\n', "song/x.h": ""}, 0, "a file beside it"),
    ({"song/a.cpp": '#include "nothere.h"\n'}, 1, "an include found nowhere"),
    ({"song/a.cpp": '#include "platform/qt/q.h"\n', "platform/qt/q.h": ""}, 1, "core includes platform/qt"),
    ({"song/a.cpp": '#include "song/ui/w.h"\n', "song/ui/w.h": ""}, 1, "core includes its own UI"),
    ({"song/ui/w.cpp": '#include "platform/qt/q.h"\n#include "song/a.h"\n#include <QWidget>\n',
      "platform/qt/q.h": "", "song/a.h": ""}, 0, "UI includes lower UI, its core and Qt"),
    ({"platform/qt/q.cpp": '#include "song/ui/w.h"\n', "song/ui/w.h": ""}, 1, "UI includes higher UI"),
    ({"song/a.cpp": "#include <QString>\n#include <QtCore/QList>\n#include <vector>\n"}, 2, "Qt headers in core"),
    ({"song/a.cpp": '#include "song/tests/h.h"\n', "song/tests/h.h": ""}, 1, "core includes its test helper"),
    ({"transport/tests/t.cpp": '#include "files/tests/b.h"\n#include "transport/tests/f.h"\n',
      "files/tests/b.h": "", "transport/tests/f.h": ""}, 0, "tests use lower and own helpers"),
    ({"transport/bench/b.cpp": '#include "transport/tests/f.h"\n', "transport/tests/f.h": ""}, 0,
     "a benchmark uses its folder's test helper"),
    ({"files/tests/t.cpp": '#include "transport/tests/f.h"\n', "transport/tests/f.h": ""}, 1,
     "tests use a higher folder's helper"),
    ({"transport/tests/t.cpp": '#include "files/fuzz/z.h"\n', "files/fuzz/z.h": ""}, 1,
     "tests use another folder's fuzz code"),
    ({"song/tests/t.cpp": '#include "platform/qt/tests/q.h"\n', "platform/qt/tests/q.h": ""}, 1,
     "core tests use a UI test helper"),
    ({"extra/x.cpp": ""}, 1, "a folder without a row"),
    ({"build/CMakeCache.txt": "", "build/gen/x.cpp": '#include "files/f.h"\n', "files/f.h": ""}, 0,
     "a build tree is not read"),
]


def SelfTest():
    wrong = 0
    for files, expected, what in SELF_TEST_CASES:
        root = tempfile.mkdtemp(prefix="checklayers.")
        try:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as stream:
                    stream.write(text)
            faults = Check(root, SELF_TEST_TABLE)
        finally:
            shutil.rmtree(root)
        if len(faults) != expected:
            wrong += 1
            print(f"self-test: {what}: {len(faults)} faults, expected {expected}", file=sys.stderr)
            for fault in faults:
                print(f"    {fault}", file=sys.stderr)
    for table, what in (({"song": "files", "files": ""}, "a row naming a higher folder"),
                        ({"song": "nothing"}, "a row naming an unknown folder")):
        try:
            Rows(table)
            wrong += 1
            print(f"self-test: {what} was accepted", file=sys.stderr)
        except ValueError:
            pass
    print(f"self-test: {len(SELF_TEST_CASES) + 2 - wrong} of {len(SELF_TEST_CASES) + 2} cases as expected")
    return 1 if wrong else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return SelfTest()
    if len(argv) > 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = Check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} includes break the layer order (table in scripts/checklayers.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
