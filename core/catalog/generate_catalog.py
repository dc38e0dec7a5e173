#!/usr/bin/env python3
"""Generates the message catalog's C++ entries from its data files.

Each data file holds one entry per line (blank lines and lines starting with "#" are skipped):

    key = "English text"
    key(name, pid: count) = "{name} is running (pid {pid})"
    key(count: count) = "[count:1 item is stored in the cloud|{count} items are stored in the cloud]"

Arguments are stored in the order they are declared. An argument without a kind takes any
MessageArgument (text, integer, message or date). The kinds of counts (signed 64-bit):
    count    decimal digits, stored as a text argument
    grouped  written with the current locale's grouping, stored as a text argument
    choice   only picks a wording; neither shown nor stored
"{name}" inserts an argument's English text; "[name:singular|plural]" picks the singular text when
the count is exactly 1 (both texts may hold placeholders). Inside the quotes, \\" \\\\ \\n \\{ \\} \\[ \\]
and \\| stand for the characters themselves.

Usage: generate_catalog.py OUTPUT_DIR DATA_FILE...
Writes OUTPUT_DIR/core/catalog/L.h, OUTPUT_DIR/core/catalog/CatalogKeys.cpp,
OUTPUT_DIR/core/catalog/catalog-signatures.json (each key's stored arguments, for translations) and one
OUTPUT_DIR/core/catalog/<data file name>.cpp per data file (only when their text changes).
"""

import json
import os
import re
import sys

KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
union unsigned using virtual void volatile wchar_t while xor xor_eq""".split())

COUNT_KINDS = {"count", "grouped", "choice"}
SEGMENT = re.compile(r"^[a-z][A-Za-z0-9]*$")
LINE = re.compile(r'^(?P<key>[A-Za-z0-9.]+)\s*(?:\((?P<args>[^)]*)\))?\s*=\s*"(?P<text>.*)"\s*$')


class CatalogError(Exception):
    pass


def identifier(name):
    return name + "_" if name in KEYWORDS else name


def namespace_path(key):
    segments = key.split(".")
    depth = 2 if segments[0] == "core" else 1
    if len(segments) <= depth:
        raise CatalogError(f"key {key} names no entry below its namespace")
    return segments[:depth], segments[depth:]


def member_name(rest):
    return rest[0] + "".join(segment[0].upper() + segment[1:] for segment in rest[1:])


def parse_arguments(text):
    arguments = []
    if text is None or not text.strip():
        return arguments
    for part in text.split(","):
        name, _, kind = part.partition(":")
        name, kind = name.strip(), kind.strip() or "any"
        if not SEGMENT.match(name):
            raise CatalogError(f"argument name {name!r} is not lowerCamel")
        if kind != "any" and kind not in COUNT_KINDS:
            raise CatalogError(f"argument {name} has the unknown kind {kind!r}")
        if any(existing == name for existing, _ in arguments):
            raise CatalogError(f"argument {name} is declared twice")
        arguments.append((name, kind))
    return arguments


def unescape(character):
    return {"n": "\n"}.get(character, character)


def parse_template(text, kinds, inside_choice=False):
    """Returns (segments, rest): segments are ("text", s), ("arg", name) or ("choice", name, one, other)."""
    segments = []
    literal = []
    index = 0

    def flush():
        if literal:
            segments.append(("text", "".join(literal)))
            literal.clear()

    while index < len(text):
        character = text[index]
        if character == "\\":
            if index + 1 >= len(text):
                raise CatalogError("a text ends with a lone backslash")
            literal.append(unescape(text[index + 1]))
            index += 2
        elif character == "{":
            end = text.find("}", index)
            if end < 0:
                raise CatalogError("a placeholder is not closed")
            name = text[index + 1:end]
            if name not in kinds:
                raise CatalogError(f"placeholder {{{name}}} names no argument")
            if kinds[name] == "choice":
                raise CatalogError(f"{{{name}}} only picks a wording and cannot be shown")
            flush()
            segments.append(("arg", name))
            index = end + 1
        elif character == "[":
            if inside_choice:
                raise CatalogError("choices cannot be nested")
            colon = text.find(":", index)
            name = text[index + 1:colon] if colon > 0 else ""
            if kinds.get(name) not in COUNT_KINDS:
                raise CatalogError(f"a choice must name a count argument, not {name!r}")
            flush()
            one, rest = parse_template(text[colon + 1:], kinds, inside_choice=True)
            if not rest.startswith("|"):
                raise CatalogError("a choice needs a singular and a plural text")
            other, rest = parse_template(rest[1:], kinds, inside_choice=True)
            if not rest.startswith("]"):
                raise CatalogError("a choice is not closed")
            segments.append(("choice", name, one, other))
            consumed = len(text) - len(rest) + 1
            index = consumed
        elif inside_choice and character in "|]":
            flush()
            return segments, text[index:]
        elif character in "]|}":
            raise CatalogError(f"a lone {character!r}; write \\{character} for the character")
        else:
            literal.append(character)
            index += 1
    if inside_choice:
        raise CatalogError("a choice is not closed")
    flush()
    return segments, ""


def cpp_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return f'"{escaped}"'


class Entry:
    def __init__(self, key, arguments, segments, origin):
        self.key, self.arguments, self.segments, self.origin = key, arguments, segments, origin
        self.namespace, rest = namespace_path(key)
        self.member = identifier(member_name(rest))

    def parameters(self):
        return ", ".join(
            f"std::int64_t {identifier(name)}" if kind in COUNT_KINDS else f"const MessageArgument& {identifier(name)}"
            for name, kind in self.arguments)

    def english_of(self, name):
        kind = dict(self.arguments)[name]
        return f"{identifier(name)}Text" if kind in COUNT_KINDS else f"{identifier(name)}.english()"

    def emit_segments(self, segments, lines, indent):
        for segment in segments:
            if segment[0] == "text":
                lines.append(f"{indent}english.append({cpp_string(segment[1])});")
            elif segment[0] == "arg":
                lines.append(f"{indent}english.append({self.english_of(segment[1])});")
            else:
                _, name, one, other = segment
                lines.append(f"{indent}if ({identifier(name)} == 1) {{")
                self.emit_segments(one, lines, indent + "    ")
                lines.append(f"{indent}}} else {{")
                self.emit_segments(other, lines, indent + "    ")
                lines.append(f"{indent}}}")

    def definition(self, scope):
        signature = f"LocalizedMessage {scope}::{self.member}({self.parameters()})"
        if not self.arguments and all(segment[0] == "text" for segment in self.segments):
            text = "".join(segment[1] for segment in self.segments)
            return f"{signature} {{\n    return LocalizedMessage({cpp_string(self.key)}, {cpp_string(text)}, {{}});\n}}\n"
        lines = [signature + " {"]
        stored = []
        for name, kind in self.arguments:
            variable = identifier(name)
            if kind == "count":
                lines.append(f"    const std::string {variable}Text = std::to_string({variable});")
            elif kind == "grouped":
                lines.append(f"    const std::string {variable}Text = currentNumberFormatter()->grouped({variable});")
            if kind in ("count", "grouped"):
                stored.append(f"LocalizedMessage::Argument::text({variable}Text)")
            elif kind == "any":
                stored.append(f"{variable}.messageArgument()")
        lines.append("    std::string english;")
        self.emit_segments(self.segments, lines, "    ")
        lines.append(f"    return LocalizedMessage({cpp_string(self.key)}, std::move(english), {{{', '.join(stored)}}});")
        lines.append("}")
        return "\n".join(lines) + "\n"


def read_entries(path):
    entries = []
    with open(path, encoding="utf-8") as data:
        for number, line in enumerate(data, 1):
            origin = f"{path}:{number}"
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            match = LINE.match(stripped)
            try:
                if not match:
                    raise CatalogError("expected: key(arguments) = \"English\"")
                key = match["key"]
                if not all(SEGMENT.match(segment) for segment in key.split(".")):
                    raise CatalogError(f"key {key} is not a dotted lowerCamel path")
                arguments = parse_arguments(match["args"])
                segments, _ = parse_template(match["text"], dict(arguments))
                entries.append(Entry(key, arguments, segments, origin))
            except CatalogError as error:
                raise CatalogError(f"{origin}: {error}") from None
    return entries


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    with open(path, "w", encoding="utf-8") as output:
        output.write(text)


def namespace_tree(entries):
    tree = {}
    for entry in entries:
        node = tree
        for name in entry.namespace:
            node = node.setdefault(name, {})
        node.setdefault(None, []).append(entry)
    return tree


def header(entries):
    lines = ["// Generated from core/catalog/messages by generate_catalog.py; edit the data files instead.",
             "#pragma once", "", "#include <cstdint>", "#include <string_view>", "#include <vector>", "",
             '#include "core/catalog/LocalizedMessage.h"', "", "namespace qm::L {", ""]

    def emit(node, indent):
        for name in sorted(key for key in node if key is not None):
            lines.append(f"{indent}namespace {identifier(name)} {{")
            for entry in node[name].get(None, []):
                lines.append(f"{indent}LocalizedMessage {entry.member}({entry.parameters()});")
            emit(node[name], indent)
            lines.append(f"{indent}}}  // namespace {identifier(name)}")

    emit(namespace_tree(entries), "")
    lines += ["", "}  // namespace qm::L", "", "namespace qm {", "",
              "// Every key of the catalog, in the order of its data files.",
              "const std::vector<std::string_view>& catalogKeys();", "", "}  // namespace qm", ""]
    return "\n".join(lines)


def source(entries, name):
    lines = [f"// Generated from core/catalog/messages/{name} by generate_catalog.py.", "",
             '#include "core/catalog/L.h"', "", "#include <string>", "#include <utility>", "",
             '#include "core/catalog/NumberFormatting.h"', "", "namespace qm {", ""]
    for entry in entries:
        scope = "L::" + "::".join(identifier(part) for part in entry.namespace)
        lines.append(entry.definition(scope))
    lines += ["}  // namespace qm", ""]
    return "\n".join(lines)


def keys_source(entries):
    lines = ["// Generated by generate_catalog.py.", "", '#include "core/catalog/L.h"', "", "namespace qm {", "",
             "const std::vector<std::string_view>& catalogKeys() {",
             "    static const std::vector<std::string_view> keys{"]
    lines += [f"        {cpp_string(entry.key)}," for entry in entries]
    lines += ["    };", "    return keys;", "}", "", "}  // namespace qm", ""]
    return "\n".join(lines)


def signatures(entries):
    """Each key's stored arguments in order (choice arguments pick a wording and are not stored)."""
    table = {entry.key: [name for name, kind in entry.arguments if kind != "choice"] for entry in entries}
    return json.dumps(table, indent=1, ensure_ascii=False) + "\n"


def main(arguments):
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    output, files = arguments[0], sorted(arguments[1:])
    try:
        per_file = [(path, read_entries(path)) for path in files]
        everything = [entry for _, entries in per_file for entry in entries]
        seen = {}
        for entry in everything:
            if entry.key in seen:
                raise CatalogError(f"{entry.origin}: key {entry.key} is already defined at {seen[entry.key]}")
            seen[entry.key] = entry.origin
            if entry.key == "@joined":
                raise CatalogError(f"{entry.origin}: @joined belongs to joined messages")
        members = {}
        for entry in everything:
            qualified = (tuple(entry.namespace), entry.member)
            if qualified in members:
                raise CatalogError(f"{entry.origin}: {entry.key} and {members[qualified]} share one member name")
            members[qualified] = entry.key
    except CatalogError as error:
        print(f"catalog: {error}", file=sys.stderr)
        return 1
    directory = os.path.join(output, "core", "catalog")
    os.makedirs(directory, exist_ok=True)
    write_if_changed(os.path.join(directory, "L.h"), header(everything))
    write_if_changed(os.path.join(directory, "CatalogKeys.cpp"), keys_source(everything))
    write_if_changed(os.path.join(directory, "catalog-signatures.json"), signatures(everything))
    for path, entries in per_file:
        name = os.path.basename(path)
        write_if_changed(os.path.join(directory, os.path.splitext(name)[0] + ".cpp"), source(entries, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
