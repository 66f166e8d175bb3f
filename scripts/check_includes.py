#!/usr/bin/env python3
"""Checks that includes follow the house order.

The house has three floors, apps above runtime above engine. Inside runtime and
engine the folders stand in rows, top row first (ROWS below). A file may include:
  - any file of its own folder;
  - a folder in a row further down on its own floor;
  - anything on a lower floor (engine never includes runtime, and neither
    includes apps).
A folder in the same row is as forbidden as one above. runtime/bootstrap.cpp
(and its header) stands above every runtime folder: it wires them together.
tests/, bench/ and fuzz/ may include anything, and nothing includes them.

Also checked: includes are written from the repository root; third-party headers
stay out of the project's headers (GLM, fmt and nlohmann/json_fwd.hpp excepted);
SDL is included only by engine/present; and no two files include each other,
directly or through others.

Usage: check_includes.py [ROOT]   prints "file:line: problem" and exits 1 on any.
"""

from __future__ import annotations

import os
import re
import sys
from collections import defaultdict

# Floors from the top; a floor includes only itself (by its rows) and lower floors.
FLOORS = ["apps", "runtime", "engine"]

# Rows of each floor, top row first. A folder includes only rows below its own.
ROWS = {
    "apps": [
        ["player", "pack", "servers"],
    ],
    "runtime": [
        ["world", "hotupdate", "mvvm"],
        ["ui", "network", "sdk"],
        ["boot"],
        ["resource"],
        ["core"],
    ],
    "engine": [
        ["vendors"],
        ["present"],
        ["widgets", "gestures"],
        ["tween"],
        ["ui", "animation"],
        ["graphics", "physics", "audio", "input"],
        ["assets", "net", "lua"],
        ["scene"],
        ["reflect"],
        ["base"],
    ],
}

# Files that sit at a floor's root, above all of its rows.
ROOT_FILES = {
    "runtime": {"bootstrap.cpp", "bootstrap.h"},
}

# Top folders of the repository whose files take part in the check.
CONSUMERS = ["tests", "bench", "fuzz"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
HEADER_SUFFIXES = (".h", ".hpp")

# Third-party headers that only a folder's .cpp files may include.
THIRD_PARTY = re.compile(
    r"^(lua\.h|lua\.hpp|lauxlib\.h|lualib\.h|luaconf\.h|lua5\.3/|SDL2?/|SDL[_.]|boost/|curl/|zip\.h|zipconf\.h|"
    r"zlib\.h|openssl/|re2/|pugixml|bullet/|btBullet|box2d/|ft2build\.h|freetype/|stb/|stb_|utf8|CLI/|"
    r"nlohmann/json\.hpp|nlohmann/adl_serializer|gtest/|gmock/|benchmark/)"
)
SDL = re.compile(r"^SDL2?[/_.]")
SDL_OWNER = ("engine", "present")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Problems:
    def __init__(self) -> None:
        self.items: list[tuple[str, int, str]] = []

    def add(self, path: str, line: int, message: str) -> None:
        self.items.append((path, line, message))

    def report(self) -> int:
        for path, line, message in sorted(set(self.items)):
            print(f"{path}:{line}: {message}")
        if self.items:
            print(f"check_includes: {len(set(self.items))} problem(s)", file=sys.stderr)
            return 1
        return 0


def place(path: str) -> tuple[str, str | None] | None:
    """(floor, folder) of a repository path; folder None at the floor's root; None off the floors."""
    parts = path.split("/")
    if parts[0] not in FLOORS:
        return None
    if len(parts) == 2:
        return parts[0], None
    return parts[0], parts[1]


def row_of(floor: str, folder: str | None) -> int | None:
    """Row index, -1 for the floor's root; None for a folder not in ROWS."""
    if folder is None:
        return -1
    for index, row in enumerate(ROWS[floor]):
        if folder in row:
            return index
    return None


def source_files(root: str) -> list[str]:
    found = []
    for top in FLOORS + CONSUMERS:
        base = os.path.join(root, top)
        for directory, dirs, names in os.walk(base):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/"))
    return found


def includes_of(root: str, path: str):
    """Yields (line number, bracket, included text) of each include outside block comments."""
    in_comment = False
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            if in_comment:
                if "*/" not in line:
                    continue
                line = line.split("*/", 1)[1]
                in_comment = False
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2).strip()
            elif "/*" in line.split("//", 1)[0] and "*/" not in line.split("/*", 1)[1]:
                in_comment = True


def check_direction(path: str, line: int, target: str, problems: Problems) -> None:
    source_place = place(path)
    target_top = target.split("/", 1)[0]
    if target_top in CONSUMERS and source_place is not None:
        problems.add(path, line, f"includes {target}: nothing in {source_place[0]}/ includes {target_top}/")
        return
    target_place = place(target)
    if source_place is None or target_place is None:
        return
    (source_floor, source_folder), (target_floor, target_folder) = source_place, target_place
    source_index, target_index = FLOORS.index(source_floor), FLOORS.index(target_floor)
    if target_index < source_index:
        problems.add(path, line, f"includes {target}: {source_floor}/ never includes {target_floor}/")
        return
    if target_index > source_index:
        return
    if source_folder == target_folder:
        return
    source_row, target_row = row_of(source_floor, source_folder), row_of(target_floor, target_folder)
    if source_row is None or target_row is None:
        return  # reported once per file as an unknown folder
    if target_row == source_row:
        problems.add(path, line,
                     f"includes {target}: {source_floor}/{source_folder} and {target_floor}/{target_folder} "
                     "stand in the same row")
    elif target_row < source_row:
        problems.add(path, line,
                     f"includes {target}: {target_floor}/{target_folder or os.path.basename(target)} stands above "
                     f"{source_floor}/{source_folder}")


def check_file_place(path: str, problems: Problems) -> None:
    file_place = place(path)
    if file_place is None:
        return
    floor, folder = file_place
    if folder is None:
        if os.path.basename(path) not in ROOT_FILES.get(floor, set()):
            problems.add(path, 1, f"{floor}/ holds files only in its folders")
    elif row_of(floor, folder) is None:
        problems.add(path, 1, f"{floor}/{folder} has no row in the house order (ROWS in scripts/check_includes.py)")


def check_third_party(path: str, line: int, target: str, problems: Problems) -> None:
    file_place = place(path)
    if file_place is None:
        return
    if SDL.match(target) and file_place != SDL_OWNER:
        problems.add(path, line, f"includes {target}: only engine/present uses SDL")
    elif path.endswith(HEADER_SUFFIXES) and not path.endswith("_impl.h") and THIRD_PARTY.match(target):
        # A folder's private "_impl.h" header belongs with its .cpp files.
        problems.add(path, line, f"includes {target}: third-party headers stay in the .cpp files of their folder")


def find_cycles(edges: dict[str, list[tuple[str, int]]]) -> list[list[tuple[str, int, str]]]:
    """One cycle of each strongly connected group of files, as (file, line, included file) steps."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    on_stack: set[str] = set()
    stack: list[str] = []
    groups: list[list[str]] = []
    counter = 0

    for start in sorted(edges):
        if start in index:
            continue
        # Iterative Tarjan: (node, position in its edge list).
        work = [(start, 0)]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, position = work[-1]
            targets = edges.get(node, [])
            if position < len(targets):
                work[-1] = (node, position + 1)
                target = targets[position][0]
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, 0))
                elif target in on_stack:
                    low[node] = min(low[node], index[target])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                self_loop = any(t == node for t, _ in edges.get(node, []))
                if len(group) > 1 or self_loop:
                    groups.append(sorted(group))

    cycles = []
    for group in groups:
        members = set(group)
        first = group[0]
        # Shortest way round from the first file back to itself, inside the group.
        previous: dict[str, tuple[str, int]] = {}
        frontier = [first]
        found = None
        while frontier and found is None:
            following = []
            for node in frontier:
                for target, line in edges.get(node, []):
                    if target not in members:
                        continue
                    if target == first:
                        found = (node, line)
                        break
                    if target not in previous:
                        previous[target] = (node, line)
                        following.append(target)
                if found:
                    break
            frontier = following
        steps = []
        node, line = found
        steps.append((node, line, first))
        while node != first:
            parent, parent_line = previous[node]
            steps.append((parent, parent_line, node))
            node = parent
        cycles.append(list(reversed(steps)))
    return cycles


def main() -> int:
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = Problems()
    files = source_files(root)
    known = set(files)
    edges: dict[str, list[tuple[str, int]]] = defaultdict(list)
    project_tops = tuple(top + "/" for top in FLOORS + CONSUMERS)

    for path in files:
        check_file_place(path, problems)
        here = os.path.dirname(path)
        for line, bracket, target in includes_of(root, path):
            if target.startswith(project_tops):
                check_direction(path, line, target, problems)
                if target in known:
                    edges[path].append((target, line))
                continue
            beside = os.path.normpath(os.path.join(here, target)).replace(os.sep, "/")
            if bracket == '"' and beside in known:
                problems.add(path, line, f'includes "{target}": write it from the repository root, "{beside}"')
                check_direction(path, line, beside, problems)
                edges[path].append((beside, line))
                continue
            check_third_party(path, line, target, problems)

    for cycle in find_cycles(edges):
        ring = " -> ".join([cycle[0][0]] + [step[2] for step in cycle])
        for source, line, target in cycle:
            problems.add(source, line, f"includes {target}, which closes a circle: {ring}")

    return problems.report()


if __name__ == "__main__":
    sys.exit(main())
