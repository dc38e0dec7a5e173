#!/usr/bin/env python3
"""Builds one language's string table (Strings.json) from its translated data files.

Each translated file has the name of the catalog data file it translates and one entry per line
(blank lines and lines starting with "#" are skipped):

    core.fs.gap.cloudItems = "클라우드에 있는 항목 {count}개"

The keys are the catalog file's own; the placeholders are the English entry's argument names.
The language has no plural, so a text is one wording: "[...|...]" choices are refused. Inside the
quotes, \\" \\\\ \\n \\{ \\} \\[ \\] and \\| stand for the characters themselves.

The table maps each key to a format text whose placeholders are "%n$@", n being the argument's
position among the entry's stored arguments (catalog-signatures.json); a "%" is written "%%".
The build fails on a key the catalog file does not have, a key of a translated file left out, a
placeholder naming an argument the entry does not store, and a text that leaves out an argument
the English text shows. Catalog files without a translated file are left out of the table.

Usage: build_strings_table.py OUTPUT_JSON SIGNATURES_JSON CATALOG_DATA_DIR TRANSLATED_DIR
"""

import glob
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "core", "catalog"))
import generate_catalog  # noqa: E402  (the catalog's own reader of the English data files)

LINE = re.compile(r'^(?P<key>[A-Za-z0-9.]+)\s*=\s*"(?P<text>.*)"\s*$')


class TableError(Exception):
    pass


def shown_arguments(segments):
    """The names the English text shows, in either wording of a choice."""
    names = set()
    for segment in segments:
        if segment[0] == "arg":
            names.add(segment[1])
        elif segment[0] == "choice":
            names |= shown_arguments(segment[2]) | shown_arguments(segment[3])
    return names


def format_text(text, stored):
    """The table's format text for a translated text, and the argument names it shows."""
    output, shown, index = [], set(), 0
    while index < len(text):
        character = text[index]
        if character == "\\":
            if index + 1 >= len(text):
                raise TableError("the text ends with a lone backslash")
            character = generate_catalog.unescape(text[index + 1])
            output.append("%%" if character == "%" else character)
            index += 2
        elif character == "{":
            end = text.find("}", index)
            if end < 0:
                raise TableError("a placeholder is not closed")
            name = text[index + 1:end]
            if name not in stored:
                raise TableError(f"{{{name}}} is not an argument the entry stores ({', '.join(stored) or 'none'})")
            output.append(f"%{stored.index(name) + 1}$@")
            shown.add(name)
            index = end + 1
        elif character in "[]|":
            raise TableError(f"a lone {character!r}: the text has one wording (write \\{character} for the character)")
        elif character == "}":
            raise TableError("a lone '}' (write \\} for the character)")
        else:
            output.append("%%" if character == "%" else character)
            index += 1
    return "".join(output), shown


def read_translation(path):
    entries = {}
    with open(path, encoding="utf-8") as data:
        for number, line in enumerate(data, 1):
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            match = LINE.match(stripped)
            origin = f"{path}:{number}"
            if not match:
                raise TableError(f"{origin}: expected: key = \"text\"")
            if match["key"] in entries:
                raise TableError(f"{origin}: {match['key']} is already translated at {entries[match['key']][1]}")
            entries[match["key"]] = (match["text"], origin)
    return entries


def build(signatures, catalog_dir, translated_dir):
    table = {}
    for path in sorted(glob.glob(os.path.join(translated_dir, "*.messages"))):
        name = os.path.basename(path)
        catalog_path = os.path.join(catalog_dir, name)
        if not os.path.exists(catalog_path):
            raise TableError(f"{path}: the catalog has no data file {name}")
        try:
            english = {entry.key: entry for entry in generate_catalog.read_entries(catalog_path)}
        except generate_catalog.CatalogError as error:
            raise TableError(str(error)) from None
        translated = read_translation(path)
        for key, (text, origin) in translated.items():
            if key not in english:
                raise TableError(f"{origin}: {key} is not a key of {name}")
            if key not in signatures:
                raise TableError(f"{origin}: {key} is not in the catalog's signatures")
            if not text.strip():
                raise TableError(f"{origin}: {key} has an empty text")
            try:
                formatted, shown = format_text(text, signatures[key])
            except TableError as error:
                raise TableError(f"{origin}: {key}: {error}") from None
            left_out = shown_arguments(english[key].segments) - shown
            if left_out:
                raise TableError(f"{origin}: {key} leaves out {', '.join(sorted(left_out))}, which the English shows")
            table[key] = formatted
        missing = [key for key in english if key not in translated]
        if missing:
            raise TableError(f"{path}: {len(missing)} keys of {name} are not translated: {', '.join(missing)}")
    return table


def main(arguments):
    if len(arguments) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    output, signatures_path, catalog_dir, translated_dir = arguments
    with open(signatures_path, encoding="utf-8") as signatures:
        stored = json.load(signatures)
    try:
        table = build(stored, catalog_dir, translated_dir)
    except TableError as error:
        print(f"strings table: {error}", file=sys.stderr)
        return 1
    text = json.dumps(table, indent=1, ensure_ascii=False, sort_keys=True) + "\n"
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    generate_catalog.write_if_changed(output, text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
