#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it, folders include each other, or a folder
of source files has no place in the order.

The order of the folders, from the bottom, is read from docs/ARCHITECTURE.md (the numbered list
under "Layers"); folders on one line share a layer and may not include each other. The line that
begins "Outside the order:" names the folders that stand outside it. Every #include "..." of a
source or generator file under the listed folders is checked, and every folder that holds such a
file must lie in a layer or outside the order: an unplaced folder would escape the check, and
folders could include each other through it.
"""
import os
import pathlib
import re
import sys

INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
ORDER_LINE = re.compile(r'^\d+\.\s+(.*)$')
OUTSIDE_LINE = re.compile(r'^Outside the order:\s+(.*)$')
FOLDER = re.compile(r'`([^`]+)/`')
SOURCES = ('.h', '.hpp', '.cpp', '.py', '.cmake')


def layers_section(architecture: pathlib.Path):
    """The lines under the "Layers" heading."""
    text = architecture.read_text(encoding='utf-8')
    section = text.split('\n## Layers\n', 1)
    if len(section) != 2:
        sys.exit(f'{architecture}: no "## Layers" section')
    return [line.strip() for line in section[1].split('\n## ', 1)[0].splitlines()]


def folders_of_lines(lines, pattern: re.Pattern):
    """The folders named on each line that matches, in order."""
    return [FOLDER.findall(match.group(1)) for match in map(pattern.match, lines) if match]


def folder_of(path: str, folders):
    """The longest of the folders that holds the path, or None."""
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + '/')) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def source_folders(root: pathlib.Path):
    """Every folder below the root that holds a source or generator file, relative to the root.
    Hidden folders and build trees (a CMakeCache.txt at their top) are not the project's sources."""
    for folder, children, files in os.walk(root):
        if 'CMakeCache.txt' in files:
            children.clear()
            continue
        children[:] = sorted(child for child in children if not child.startswith('.'))
        if any(name.endswith(SOURCES) for name in files):
            yield pathlib.Path(folder).relative_to(root).as_posix()


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.').resolve()
    section = layers_section(root / 'docs' / 'ARCHITECTURE.md')
    order = folders_of_lines(section, ORDER_LINE)
    if not order:
        sys.exit(f'{root / "docs" / "ARCHITECTURE.md"}: the "Layers" section lists no folders')
    outside = [folder for line in folders_of_lines(section, OUTSIDE_LINE) for folder in line]
    rank = {folder: level for level, folders in enumerate(order) for folder in folders}
    unplaced = []
    for folder in source_folders(root):
        if folder_of(folder, rank) is None and folder_of(folder, outside) is None and folder_of(folder, unplaced) is None:
            unplaced.append(folder)
    problems = [f'{folder}/: holds source files, but docs/ARCHITECTURE.md places it in no layer nor outside the order'
                for folder in unplaced]
    for folder in rank:
        for source in sorted((root / folder).rglob('*')):
            if source.suffix not in SOURCES or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            own = folder_of(relative, rank)
            for number, line in enumerate(source.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
                match = INCLUDE.search(line)
                if not match:
                    continue
                target = folder_of(match.group(1), rank)
                if target is None or target == own:
                    continue
                if rank[target] >= rank[own]:
                    kind = 'a folder of the same layer' if rank[target] == rank[own] else 'a higher folder'
                    problems.append(f'{relative}:{number}: includes {match.group(1)}, {kind} ({own} -> {target})')
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} problem(s) against the order of layers in docs/ARCHITECTURE.md')
        return 1
    print(f'layers: {sum(len(folders) for folders in order)} folders in {len(order)} layers, no include against the order')
    return 0


if __name__ == '__main__':
    sys.exit(main())
