#!/usr/bin/env python3
"""Fails when the given program needs Qt's GUI or widget libraries.

The program links only the application model library (without --as-needed), so every library
that the model pulls in is listed as needed in its dynamic section.
"""
import subprocess
import sys

FORBIDDEN = ("libQt6Gui", "libQt6Widgets", "libQt6OpenGL", "libQt6Svg")


def main():
    program = sys.argv[1]
    dynamic = subprocess.run(["readelf", "-d", program], check=True, capture_output=True, text=True).stdout
    needed = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]
    if not any(name.startswith("libQt6Core") for name in needed):
        sys.exit(f"{program}: does not need libQt6Core, so the check proves nothing: {needed}")
    bad = [name for name in needed if name.startswith(FORBIDDEN)]
    if bad:
        sys.exit(f"{program}: the application model needs GUI libraries: {', '.join(bad)}")
    print(f"{program}: needs {len(needed)} libraries, none of Qt's GUI")


if __name__ == "__main__":
    main()
