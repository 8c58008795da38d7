#!/usr/bin/env python3
"""Prints the shell commands a document or an example gives its reader, to run them as written.

usage: doc-commands.py FILE...

From Markdown, every line of a ```sh block; from any other file (an example's CMakeLists.txt or
source), the commands in its comments: lines indented as "#   cmake ..." or "//   wine ..." whose
first word is a program a reader runs (cmake, ctest, wine, xvfb-run, scripts/...). A line that
ends in a backslash goes on in the next. Each command is printed followed by a NUL byte, with the
file it came from before it ("FILE:LINE: " and a tab), so that a script can read them with
`read -d ''`.
"""
import re
import sys

PROGRAMS = ("cmake", "ctest", "wine", "wineserver", "xvfb-run", "export", "scripts/")
COMMENT = re.compile(r"^\s*(?:#|//|\*)\s{3,}(\S.*)$")


def joined(lines):
    """(first line number, command) for each run of lines joined at their backslashes."""
    command, start = "", None
    for number, text in lines:
        if start is None:
            start = number
        if text.endswith("\\"):
            command += text[:-1].rstrip() + " "
            continue
        command += text.strip()
        yield start, command
        command, start = "", None
    if start is not None:
        raise SystemExit(f"line {start}: a command continued past its block's end")


def markdown_commands(text):
    block, inside = [], False
    for number, line in enumerate(text.splitlines(), 1):
        if line.strip().startswith("```"):
            if inside:
                yield from joined(block)
                block = []
            inside = not inside and line.strip() == "```sh"
            continue
        if inside and line.strip() and not line.lstrip().startswith("#"):
            block.append((number, line.strip()))


def comment_commands(text):
    lines, continuing = [], False
    for number, line in enumerate(text.splitlines(), 1):
        match = COMMENT.match(line)
        if match and (continuing or match.group(1).startswith(PROGRAMS)):
            lines.append((number, match.group(1).rstrip()))
            continuing = match.group(1).rstrip().endswith("\\")
        elif continuing:
            raise SystemExit(f"line {number}: a command continued past its comment's end")
    yield from joined(lines)


def main():
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8") as file:
            text = file.read()
        found = markdown_commands(text) if path.endswith(".md") else comment_commands(text)
        for number, command in found:
            sys.stdout.write(f"{path}:{number}:\t{command}\0")


if __name__ == "__main__":
    main()
