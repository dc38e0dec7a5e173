#!/usr/bin/env python3
"""Tests of the translated string tables: the build step on small fixtures, and the built Korean
table against the English catalog.

Run a class by name: strings_table_tests.py BuildStringsTableTest
BuiltKoreanTableTest reads QM_KOREAN_STRINGS, QM_CATALOG_SIGNATURES and QM_CATALOG_MESSAGES."""

import json
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "resources", "l10n"))
sys.path.insert(0, os.path.join(ROOT, "core", "catalog"))
import build_strings_table  # noqa: E402
import generate_catalog  # noqa: E402

ENGLISH = r'''
demo.greeting = "Hello"
demo.found(folder, count: count) = "[count:1 item|{count} items] in {folder}"
demo.quit(names, count: choice) = "{names} did not quit. [count:Its|Their] items stay."
demo.share(percent) = "{percent} done"
'''

SIGNATURES = {"demo.greeting": [], "demo.found": ["folder", "count"], "demo.quit": ["names"],
              "demo.share": ["percent"]}

COMPLETE = r'''
# A comment and a blank line are skipped.

demo.greeting = "안녕하세요 \"여러분\""
demo.found = "{folder}에 항목 {count}개 \{\}"
demo.quit = "{names}이(가) 종료되지 않았습니다."
demo.share = "{percent} 완료(100%)"
'''


class BuildStringsTableTest(unittest.TestCase):
    def build(self, translated, catalog_name="demo.messages"):
        with tempfile.TemporaryDirectory() as folder:
            catalog = os.path.join(folder, "catalog")
            korean = os.path.join(folder, "ko")
            os.makedirs(catalog)
            os.makedirs(korean)
            with open(os.path.join(catalog, catalog_name), "w", encoding="utf-8") as file:
                file.write(ENGLISH)
            with open(os.path.join(korean, "demo.messages"), "w", encoding="utf-8") as file:
                file.write(translated)
            return build_strings_table.build(SIGNATURES, catalog, korean)

    def test_numbers_placeholders_by_stored_position_and_keeps_escaped_characters(self):
        self.assertEqual(self.build(COMPLETE), {
            "demo.greeting": "안녕하세요 \"여러분\"",
            "demo.found": "%1$@에 항목 %2$@개 {}",
            "demo.quit": "%1$@이(가) 종료되지 않았습니다.",
            "demo.share": "%1$@ 완료(100%%)",
        })

    def test_refuses_texts_that_do_not_fit_their_entry(self):
        def replacing(key, text):
            lines = [line for line in COMPLETE.splitlines() if not line.startswith(key + " ")]
            return "\n".join(lines + ([f'{key} = "{text}"'] if text is not None else []))

        cases = [
            ("unknown key", COMPLETE + 'demo.other = "다른"\n', "demo.other is not a key of demo.messages"),
            ("missing key", replacing("demo.share", None), "1 keys of demo.messages are not translated: demo.share"),
            ("choice argument", replacing("demo.quit", "{names}의 항목 {count}개"),
             "{count} is not an argument the entry stores (names)"),
            ("unknown placeholder", replacing("demo.greeting", "{name}님 안녕하세요"),
             "{name} is not an argument the entry stores (none)"),
            ("left-out argument", replacing("demo.found", "항목 {count}개"),
             "demo.found leaves out folder, which the English shows"),
            ("plural choice", replacing("demo.found", "{folder}에 [count:항목 1개|항목 {count}개]"), "one wording"),
            ("empty text", replacing("demo.greeting", " "), "demo.greeting has an empty text"),
            ("twice", COMPLETE + 'demo.greeting = "또"\n', "demo.greeting is already translated"),
            ("unclosed placeholder", replacing("demo.share", "{percent 완료"), "a placeholder is not closed"),
            ("not an entry", COMPLETE + "demo.broken\n", 'expected: key = "text"'),
        ]
        for name, translated, error in cases:
            with self.subTest(name):
                with self.assertRaises(build_strings_table.TableError) as raised:
                    self.build(translated)
                self.assertIn(error, str(raised.exception))

    def test_refuses_a_file_the_catalog_does_not_have(self):
        with self.assertRaises(build_strings_table.TableError) as raised:
            self.build(COMPLETE, catalog_name="other.messages")
        self.assertIn("the catalog has no data file demo.messages", str(raised.exception))


class BuiltKoreanTableTest(unittest.TestCase):
    """The table as the build put it in the bundle, read as the app reads it."""

    def test_each_text_shows_every_argument_its_english_text_shows(self):
        with open(os.environ["QM_KOREAN_STRINGS"], encoding="utf-8") as file:
            table = json.load(file)
        with open(os.environ["QM_CATALOG_SIGNATURES"], encoding="utf-8") as file:
            stored = json.load(file)
        folder = os.environ["QM_CATALOG_MESSAGES"]
        checked = 0
        for name in sorted(os.listdir(folder)):
            for entry in generate_catalog.read_entries(os.path.join(folder, name)):
                if entry.key not in table:
                    continue
                positions = {int(number) for number in re.findall(r"%(\d+)\$@", table[entry.key])}
                shown = {stored[entry.key].index(argument) + 1
                         for argument in build_strings_table.shown_arguments(entry.segments)}
                self.assertLessEqual(shown, positions, f"{entry.key}: {table[entry.key]}")
                checked += 1
        self.assertGreater(checked, 0)


if __name__ == "__main__":
    unittest.main()
