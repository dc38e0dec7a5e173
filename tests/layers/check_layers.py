#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it, or folders include each other.

The order of the folders, from the bottom, is read from docs/ARCHITECTURE.md (the numbered list
under "Layers"); folders on one line share a layer and may not include each other. Every
#include "..." of a source or generator file under the listed folders is checked.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
ORDER_LINE = re.compile(r'^\d+\.\s+(.*)$')
FOLDER = re.compile(r'`([^`]+)/`')
SOURCES = ('.h', '.hpp', '.cpp', '.py', '.cmake')


def layers(architecture: pathlib.Path):
    """The folders of each layer, from the bottom, as listed under the "Layers" heading."""
    text = architecture.read_text(encoding='utf-8')
    section = text.split('\n## Layers\n', 1)
    if len(section) != 2:
        sys.exit(f'{architecture}: no "## Layers" section')
    result = []
    for line in section[1].split('\n## ', 1)[0].splitlines():
        match = ORDER_LINE.match(line.strip())
        if match:
            result.append(FOLDER.findall(match.group(1)))
    if not result:
        sys.exit(f'{architecture}: the "Layers" section lists no folders')
    return result


def folder_of(path: str, rank: dict):
    """The longest listed folder that holds the path, or None."""
    best = None
    for folder in rank:
        if (path == folder or path.startswith(folder + '/')) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.').resolve()
    order = layers(root / 'docs' / 'ARCHITECTURE.md')
    rank = {folder: level for level, folders in enumerate(order) for folder in folders}
    problems = []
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
        print(f'{len(problems)} include(s) against the order of layers in docs/ARCHITECTURE.md')
        return 1
    print(f'layers: {sum(len(folders) for folders in order)} folders in {len(order)} layers, no include against the order')
    return 0


if __name__ == '__main__':
    sys.exit(main())
