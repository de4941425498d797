#!/usr/bin/python3
"""Checks that every string-table id and browser command number is defined once.

The id headers (src/**/TextIds.hpp) and src/archive/node/Commands.hpp hold X(kName, number) lists. This
script reports, with file and line:
  - a number given to two names across all the text-id headers, or twice within Commands.hpp;
  - a name listed twice;
  - a "constexpr int kText... = <number>" or "constexpr int kCommand... = <number>" anywhere else in src/;
  - a bare number handed to a text lookup (LoadText, FormatText, UiText, UiFormat, Text) or to a command
    (SetCommand, RunCommand, ExecuteCommand, RegisterWindowCommand).

Usage:  /usr/bin/python3 tools/check_numbers.py [PATH ...]
PATHs (files or folders, relative to the repository) limit where definitions and literals are looked for;
the id headers are always read. Exits 1 when it finds anything, 0 otherwise.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
COMMANDS = SRC / "archive" / "node" / "Commands.hpp"

ENTRY = re.compile(r"\bX\(\s*(k\w+)\s*,\s*(-?\d+)\s*\)")
DEFINITION = re.compile(r"\bconstexpr\s+(?:int|std::int32_t)\s+(k(?:Text|Command)\w*)\s*=\s*(-?\d+)\s*;")
LITERAL = re.compile(
    r"\b(LoadText|FormatText|UiText|UiFormat|Text|SetCommand|RunCommand|ExecuteCommand|RegisterWindowCommand)"
    r"\(\s*(-?\d+)\s*[,)+-]")
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".inc"}


def relative(path):
    return path.relative_to(ROOT).as_posix()


def entries(path):
    """(name, number, line number) of every X(...) entry of a list header."""
    found = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        for match in ENTRY.finditer(line):
            found.append((match.group(1), int(match.group(2)), number))
    return found


def check_list(paths, what, problems):
    by_number = {}
    by_name = {}
    for path in paths:
        for name, number, line in entries(path):
            where = f"{relative(path)}:{line}"
            if number in by_number:
                other_name, other_where = by_number[number]
                problems.append(f"{where}: {what} {number} named {name} here and {other_name} at {other_where}")
            else:
                by_number[number] = (name, where)
            if name in by_name:
                problems.append(f"{where}: {name} listed again (first at {by_name[name]})")
            else:
                by_name[name] = where


def scanned_files(limits):
    roots = [ROOT / limit for limit in limits] if limits else [SRC]
    for root in roots:
        if root.is_file():
            yield root
        elif root.is_dir():
            yield from sorted(p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())
        else:
            raise SystemExit(f"check_numbers: no such file or folder: {root}")


def main(argv):
    id_headers = sorted(SRC.rglob("TextIds.hpp"))
    list_headers = set(id_headers) | {COMMANDS}
    problems = []
    check_list(id_headers, "text id", problems)
    check_list([COMMANDS], "command", problems)

    for path in scanned_files(argv[1:]):
        if path.resolve() in list_headers:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
            code = line.split("//", 1)[0]
            where = f"{relative(path)}:{number}"
            for match in DEFINITION.finditer(code):
                problems.append(f"{where}: {match.group(1)} = {match.group(2)} defined outside the id lists: "
                                f"{line.strip()}")
            for match in LITERAL.finditer(code):
                problems.append(f"{where}: bare number {match.group(2)} passed to {match.group(1)}: "
                                f"{line.strip()}")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
