#!/usr/bin/env python3
"""Fails when a folder includes from a folder above it.

The libraries stack platform -> host -> effect -> component -> package -> tools: each may include
from the folders below it and from itself, never from one above. Prints every upward include.
"""
import os
import re
import sys

ORDER = ["platform", "host", "effect", "component", "package", "tools"]
INCLUDE = re.compile(r'\s*#\s*include\s+"([A-Za-z_]+)/')


def upward_includes(root):
    for level, top in enumerate(ORDER):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                path = os.path.join(folder, name)
                with open(path, errors="ignore") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1) in ORDER[level + 1:]:
                            yield f"{os.path.relpath(path, root)}:{number} includes {match.group(1)}/"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(upward_includes(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} upward include(s): a folder may include only from the folders below it")
        return 1
    print("includes point down only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
