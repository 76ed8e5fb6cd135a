#!/usr/bin/env python3
"""The text tables' generator: what it makes of a language file and which files it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "po_tables.py")

HEADER = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
TEMPLATE = HEADER + """
msgctxt "menu.play"
msgid "PLAY"
msgstr ""

#. {n} stands for the seconds left.
msgctxt "ads.closein"
msgid "Close in {n}"
msgstr ""
"""
GOOD = HEADER + """"X-Language-Name: German\\n"

#, c-format
msgctxt "ads.closein"
msgid "Close in {n}"
msgstr "Schließen "
"in {n}"

msgctxt "menu.play"
msgid "PLAY"
msgstr "„SPIELEN“ \\\\ \\"JETZT\\""

#~ msgctxt "menu.old"
#~ msgid "OLD"
#~ msgstr "ALT"
"""


class PoTables(unittest.TestCase):
    def run_generator(self, language):
        with tempfile.TemporaryDirectory() as folder:
            paths = {}
            for name, text in (("tavrik.pot", TEMPLATE), ("de.po", language)):
                paths[name] = os.path.join(folder, name)
                with open(paths[name], "w", encoding="utf-8") as f:
                    f.write(text)
            output = os.path.join(folder, "tables.inc")
            done = subprocess.run([sys.executable, GENERATOR, "--template", paths["tavrik.pot"],
                                   "--output", output, paths["de.po"]], capture_output=True, text=True)
            made = None
            if os.path.exists(output):
                with open(output, encoding="utf-8") as f:
                    made = f.read()
            return done.returncode, done.stderr, made

    def test_a_language_is_made_in_the_templates_order_with_continued_and_escaped_strings(self):
        code, errors, made = self.run_generator(GOOD)
        self.assertEqual((code, errors), (0, ""))
        english = made.index('{"menu.play", "PLAY"}')
        german = made.index('{"menu.play", "„SPIELEN“ \\\\ \\"JETZT\\""}')
        self.assertLess(english, made.index('{"ads.closein", "Close in {n}"}'), made)
        self.assertLess(german, made.index('{"ads.closein", "Schließen in {n}"}'), made)
        self.assertIn('{"English", kTexts0},\n    {"German", kTexts1},', made)
        self.assertNotIn("menu.old", made)

    def test_a_faulty_language_stops_the_build_naming_the_fault(self):
        play = 'msgctxt "menu.play"\nmsgid "PLAY"\nmsgstr "SPIELEN"\n'
        ads = 'msgctxt "ads.closein"\nmsgid "Close in {n}"\nmsgstr "Schließen in {n}"\n'
        named = HEADER + '"X-Language-Name: German\\n"\n\n'
        cases = {
            "is missing": named + play,
            "is not translated": named + play + '\nmsgctxt "ads.closein"\nmsgid "Close in {n}"\nmsgstr ""\n',
            "is marked fuzzy": named + play + "\n#, fuzzy\n" + ads,
            "the English text is now": named + play.replace('"PLAY"', '"GO"') + "\n" + ads,
            "not in the template": named + play + "\n" + ads + '\nmsgctxt "menu.old"\nmsgid "OLD"\nmsgstr "ALT"\n',
            "is there twice": named + play + "\n" + ads + "\n" + play,
            "no X-Language-Name": HEADER + "\n" + play + "\n" + ads,
            "unknown escape": named + play.replace("SPIELEN", "SPIE\\qLEN") + "\n" + ads,
            "without a key": named + play + "\n" + ads + '\nmsgid "PLAY"\nmsgstr "SPIELEN"\n',
        }
        for fault, language in cases.items():
            with self.subTest(fault):
                code, errors, made = self.run_generator(language)
                self.assertEqual(code, 1)
                self.assertIn(fault, errors)
                self.assertIsNone(made)


if __name__ == "__main__":
    unittest.main()
