#!/usr/bin/env python3
"""Fails when an include breaks one of the tree's rules, and prints every such include.

  downward   The layers stack as scripts/layers.txt lists them, bottom up: a layer may include
             from itself and the layers below it, never from one above.
  inside     So do the sub-folders of a folder, in the order layers.txt gives them ("folder: sub
             sub ..."): a file below one of them may include from it and from those listed before
             it. A folder with two or more sub-folders that hold sources must have its order, and
             it must name each of them.
  pure       Nothing in effect/compose/ reaches a Win32 header: platform/win32.h, a header of
             platform/layer/ or platform/windows/, or a system header of Win32 (<windows.h> ...),
             neither directly nor through other headers of ours (quoted includes are followed
             from the source root, then from the including file's folder).
  private    Nothing outside platform/ includes platform/layer/: the layer shows itself through
             platform/win32.h, platform/display.h and platform/layer.h. Only the layer's own
             tests, in tests/platform/layer/ (its mirror), may include what they test.

Usage: check-includes.py [ROOT]     checks the tree at ROOT (default: this script's tree)
       check-includes.py --self-test  checks that each rule catches its fault on tiny trees
"""
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
QUOTED = re.compile(r'\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r'\s*#\s*include\s+<([^>]+)>')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
# System headers that declare Win32 itself.
WIN32_SYSTEM = re.compile(r"(windows|windef|winbase|wingdi|winuser|winnt|winerror)\.h$", re.I)
WIN32_OURS = ("platform/layer/", "platform/windows/")
COMPOSE = "effect/compose/"
LAYER = "platform/layer/"
LAYER_TESTS = "tests/platform/layer/"


def read_layers(path=os.path.join(HERE, "layers.txt")):
    """The top layers, bottom up, and each folder's sub-folders, bottom up: ([top], {folder: [sub]})."""
    tops, orders = [], {}
    with open(path) as listing:
        for line in listing:
            line = line.split("#")[0].strip()
            if not line:
                continue
            if ":" in line:
                folder, subs = line.split(":", 1)
                orders[folder.strip().rstrip("/")] = subs.split()
            else:
                tops.append(line)
    return tops, orders


def includes(path):
    """(line number, kind, name) of every include of a file; kind is '"' or '<'."""
    with open(path, errors="ignore") as source:
        for number, line in enumerate(source, 1):
            match = QUOTED.match(line)
            if match:
                yield number, '"', match.group(1)
                continue
            match = ANGLED.match(line)
            if match:
                yield number, "<", match.group(1)


def sources(root, top):
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def resolve(root, including, name):
    """The file of ours that a quoted include names, relative to root, or None."""
    for candidate in (name, os.path.join(os.path.dirname(including), name)):
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def downward(root, layers):
    for level, top in enumerate(layers):
        above = layers[level + 1:]
        for path in sources(root, top):
            for number, kind, name in includes(os.path.join(root, path)):
                if kind == '"' and name.split("/")[0] in above:
                    yield f"{path}:{number} includes {name}, from {name.split('/')[0]}/ above {top}/"


def holds_sources(root, folder):
    return any(True for _ in sources(root, folder))


def sub_folders(root, folder):
    """The sub-folders of a folder that hold sources, by name."""
    full = os.path.join(root, folder)
    if not os.path.isdir(full):
        return []
    return [name for name in sorted(os.listdir(full))
            if os.path.isdir(os.path.join(full, name)) and holds_sources(root, f"{folder}/{name}")]


def inside(root, layers, orders):
    for folder, dirs, _ in os.walk(root):
        dirs.sort()
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel == "." or rel.split("/")[0] not in layers:
            continue
        subs = sub_folders(root, rel)
        if len(subs) >= 2 and rel not in orders:
            yield f"{rel}/ has sub-folders {', '.join(subs)} but no order in scripts/layers.txt"
    for folder, order in orders.items():
        for sub in sub_folders(root, folder):
            if sub not in order:
                yield f"{folder}/{sub}/ is missing from the order of {folder}/ in scripts/layers.txt"
        for level, sub in enumerate(order):
            above = order[level + 1:]
            for path in sources(root, f"{folder}/{sub}"):
                for number, kind, name in includes(os.path.join(root, path)):
                    target = resolve(root, path, name) if kind == '"' else None
                    if target is None or not target.startswith(folder + "/"):
                        continue
                    into = target[len(folder) + 1:].split("/")
                    if len(into) > 1 and into[0] in above:
                        yield (f"{path}:{number} includes {name}, from {folder}/{into[0]}/ above "
                               f"{folder}/{sub}/")


def win32_header(kind, name):
    if kind == "<":
        return WIN32_SYSTEM.search(name) is not None
    return name == "platform/win32.h" or name.startswith(WIN32_OURS)


def win32_chain(root, path, seen):
    """The chain of includes by which `path` reaches a Win32 header, or None."""
    for number, kind, name in includes(os.path.join(root, path)):
        if win32_header(kind, name):
            return [(path, number, name)]
        if kind != '"':
            continue
        header = resolve(root, path, name)
        if header is None or header in seen:
            continue
        seen.add(header)
        rest = win32_chain(root, header, seen)
        if rest is not None:
            return [(path, number, name)] + rest
    return None


def pure(root):
    for path in sources(root, COMPOSE.rstrip("/")):
        chain = win32_chain(root, path, {path})
        if chain is not None:
            start, number, _ = chain[0]
            through = "".join(f" through {link[0]}:{link[1]}" for link in chain[1:])
            yield f"{start}:{number} reaches {chain[-1][2]}{through}"


def private(root, layers):
    tops = [top for top in layers if top != "platform"] + ["tests", "bench", "fuzz", "soak",
                                                           "examples"]
    for top in tops:
        for path in sources(root, top):
            if path.startswith(LAYER_TESTS):
                continue
            for number, kind, name in includes(os.path.join(root, path)):
                if kind == '"' and name.startswith(LAYER):
                    yield (f"{path}:{number} includes {name}: outside platform/ the layer is seen "
                           "through platform/win32.h, platform/display.h and platform/layer.h")


RULES = [
    ("downward", lambda root, layers, orders: downward(root, layers),
     "upward include(s): a folder may include only from the folders below it"),
    ("inside", inside,
     "fault(s) of the sub-folders' order: a sub-folder may include only from those below it"),
    ("pure", lambda root, layers, orders: pure(root),
     "Win32 reach(es) from effect/compose/: the compose kernels must stay free of Win32"),
    ("private", lambda root, layers, orders: private(root, layers),
     "include(s) of platform/layer/ from outside platform/"),
]


def check(root, layers, orders, out=print):
    failures = 0
    for name, rule, summary in RULES:
        found = list(rule(root, layers, orders))
        for line in found:
            out(f"{name}: {line}")
        if found:
            out(f"{name}: {len(found)} {summary}")
            failures += 1
    return failures


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)


CLEAN = {
    "platform/win32.h": "#include <windows.h>\n",
    "platform/surface.h": "#include <vector>\n",
    "platform/layer/gdi/canvas.h": '#include "platform/surface.h"\n#include "../runtime/trace.h"\n',
    "platform/layer/runtime/trace.h": "#include <string>\n",
    "effect/pixel.h": '#include "platform/surface.h"\n',
    "effect/compose/frame.cpp": '#include "effect/pixel.h"\n#include "frame.h"\n',
    "effect/compose/frame.h": "#include <cstdint>\n",
    "host/form.h": '#include "platform/win32.h"\n',
    "tests/platform/layer/gdi/canvas_test.cpp": '#include "platform/layer/gdi/canvas.h"\n',
}
# Each fault, the files it adds to the clean tree (or puts in place of its own), and the rules that
# must report it.
FAULTS = [
    ("an upward include", {"host/up.h": '#include "effect/pixel.h"\n'}, "downward"),
    ("compose includes win32.h", {"effect/compose/a.h": '#include "platform/win32.h"\n'}, "pure"),
    ("compose includes <windows.h>", {"effect/compose/a.h": "#include <Windows.h>\n"}, "pure"),
    ("compose reaches win32.h through two headers",
     {"effect/pixel.h": '#include "effect/rows.h"\n', "effect/rows.h": '#include "host/form.h"\n'},
     "pure"),
    ("compose reaches the layer through a header beside it",
     {"effect/compose/frame.h": '#include "near.h"\n',
      "effect/compose/near.h": '#include "platform/layer/gdi/canvas.h"\n'}, "pure private"),
    ("a header outside compose that reaches Win32 but no compose file includes",
     {"tests/effect/frame.h": '#include "platform/win32.h"\n'}, ""),
    ("a tool includes the layer",
     {"tools/x/main.cpp": '#include "platform/layer/gdi/canvas.h"\n'}, "private"),
    ("a test outside the layer's mirror includes the layer",
     {"tests/effect/a_test.cpp": '#include "platform/layer/gdi/canvas.h"\n'}, "private"),
    ("a sub-folder includes from one above it",
     {"platform/layer/runtime/count.cpp": '#include "platform/layer/gdi/canvas.h"\n'}, "inside"),
    ("a sub-folder includes from one above it by a relative path",
     {"platform/layer/runtime/count.cpp": '#include "../gdi/canvas.h"\n'}, "inside"),
    ("a sub-folder missing from its folder's order",
     {"platform/layer/files/open.cpp": "#include <vector>\n"}, "inside"),
    ("a folder with two sub-folders and no order",
     {"host/objects/a.h": "#include <vector>\n", "host/text/b.h": "#include <string>\n"}, "inside"),
    ("the folder's own files include from any sub-folder, and those from them",
     {"platform/layer/rects.h": '#include "platform/layer/gdi/canvas.h"\n',
      "platform/layer/runtime/count.cpp": '#include "platform/layer/rects.h"\n'}, ""),
]
# The sub-folders' order the tiny trees are checked with.
SELF_TEST_ORDERS = {"platform": ["layer"], "platform/layer": ["runtime", "gdi"]}


def self_test(layers):
    failed = 0
    with tempfile.TemporaryDirectory() as base:
        clean = os.path.join(base, "clean")
        write_tree(clean, CLEAN)
        lines = []
        if check(clean, layers, SELF_TEST_ORDERS, lines.append) != 0:
            print("self-test: the clean tree is reported:\n  " + "\n  ".join(lines))
            failed += 1
        for number, (what, files, rule) in enumerate(FAULTS):
            root = os.path.join(base, f"fault{number}")
            write_tree(root, {**CLEAN, **files})
            lines = []
            check(root, layers, SELF_TEST_ORDERS, lines.append)
            rules = {line.split(":")[0] for line in lines}
            if rules != set(rule.split()):
                print(f"self-test: {what}: expected rules {rule}, got {sorted(rules)}")
                failed += 1
    print("self-test: " + ("failed" if failed else f"every rule catches its {len(FAULTS)} faults"))
    return 1 if failed else 0


def main():
    layers, orders = read_layers()
    if sys.argv[1:] == ["--self-test"]:
        return self_test(layers)
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..")
    if check(root, layers, orders) != 0:
        return 1
    print("includes point down only, between layers and between sub-folders; effect/compose/ "
          "reaches no Win32; the layer stays in platform/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
