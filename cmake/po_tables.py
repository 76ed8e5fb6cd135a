#!/usr/bin/env python3
"""Turns the translators' files into the game's text tables, as C++.

    po_tables.py --template po/tavrik.pot --output FILE LANGUAGE.po...

The template gives the keys (msgctxt) and the English texts (msgid), in the order the tables
keep; each .po file gives one language, named by its X-Language-Name header, in the order given.
A language with a text missing, empty, fuzzy or made for another English text, with a key the
template lacks, or a file that cannot be read fails the build with every fault listed.
"""

import argparse
import sys

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


class PoError(Exception):
    pass


def unquote(literal, where):
    if len(literal) < 2 or literal[0] != '"' or literal[-1] != '"':
        raise PoError(f"{where}: expected a quoted string")
    out, body, i = [], literal[1:-1], 0
    while i < len(body):
        c = body[i]
        if c == '"':
            raise PoError(f"{where}: unescaped quote")
        if c == "\\":
            if i + 1 >= len(body) or body[i + 1] not in ESCAPES:
                raise PoError(f"{where}: unknown escape")
            out.append(ESCAPES[body[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


class Entry:
    def __init__(self, line):
        self.line = line
        self.fields = {}
        self.fuzzy = False


def parse(path):
    """The entries of a PO file in their order; obsolete (#~) entries are left out."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    entries, current, field = [], None, None

    def finish():
        if current is not None and current.fields:
            entries.append(current)

    for number, raw in enumerate(lines, 1):
        where = f"{path}:{number}"
        line = raw.strip()
        if not line:
            finish()
            current, field = None, None
            continue
        if line.startswith("#"):
            if current is not None and current.fields:
                finish()
                current, field = None, None
            if current is None:
                current = Entry(number)
            if line.startswith("#,") and "fuzzy" in (f.strip() for f in line[2:].split(",")):
                current.fuzzy = True
            continue
        if line.startswith('"'):
            if field is None:
                raise PoError(f"{where}: a string outside an entry")
            current.fields[field] += unquote(line, where)
            continue
        keyword, _, rest = line.partition(" ")
        if keyword not in ("msgctxt", "msgid", "msgstr"):
            raise PoError(f"{where}: unknown keyword {keyword!r}")
        if current is None:
            current = Entry(number)
        elif keyword in current.fields or (keyword != "msgstr" and "msgid" in current.fields):
            finish()
            current = Entry(number)
        current.fields[keyword] = unquote(rest.strip(), where)
        field = keyword
    finish()
    for entry in entries:
        if "msgid" not in entry.fields or "msgstr" not in entry.fields:
            raise PoError(f"{path}:{entry.line}: an entry needs a msgid and a msgstr")
    return entries


def header_field(entries, name):
    for entry in entries:
        if entry.fields["msgid"] == "" and "msgctxt" not in entry.fields:
            for line in entry.fields["msgstr"].split("\n"):
                key, _, value = line.partition(":")
                if key.strip() == name:
                    return value.strip()
    return ""


def texts_by_key(path, entries, faults):
    texts = {}
    for entry in entries:
        if "msgctxt" not in entry.fields:
            if entry.fields["msgid"] != "":
                faults.append(f"{path}:{entry.line}: a text without a key (msgctxt)")
            continue
        key = entry.fields["msgctxt"]
        if key in texts:
            faults.append(f"{path}:{entry.line}: {key} is there twice")
        texts[key] = entry
    return texts


def read_template(path, faults):
    english = {}
    for key, entry in texts_by_key(path, parse(path), faults).items():
        if entry.fields["msgid"] == "":
            faults.append(f"{path}:{entry.line}: {key} has no English text")
        english[key] = entry.fields["msgid"]
    return english


def read_language(path, english, faults):
    entries = parse(path)
    name = header_field(entries, "X-Language-Name")
    if not name:
        faults.append(f"{path}: no X-Language-Name in the header")
    texts = texts_by_key(path, entries, faults)
    table = []
    for key, source in english.items():
        entry = texts.get(key)
        if entry is None:
            faults.append(f"{path}: {key} is missing")
        elif entry.fields["msgid"] != source:
            faults.append(f"{path}:{entry.line}: {key} translates {entry.fields['msgid']!r}, "
                          f"the English text is now {source!r}")
        elif entry.fuzzy:
            faults.append(f"{path}:{entry.line}: {key} is marked fuzzy")
        elif entry.fields["msgstr"] == "":
            faults.append(f"{path}:{entry.line}: {key} is not translated")
        else:
            table.append((key, entry.fields["msgstr"]))
    for key, entry in texts.items():
        if key not in english:
            faults.append(f"{path}:{entry.line}: {key} is not a text of the game (not in the template)")
    return name, table


def cpp_string(text):
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append(f"\\x{ord(c):02x}\"\"")
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def cpp(tables):
    out = ["// Made by cmake/po_tables.py from the files in po/: edit those, not this.", ""]
    names = []
    for index, (name, table) in enumerate(tables):
        array = f"kTexts{index}"
        names.append((name, array))
        out.append(f"constexpr GameText {array}[] = {{")
        out.extend(f"    {{{cpp_string(key)}, {cpp_string(text)}}}," for key, text in table)
        out.append("};")
        out.append("")
    out.append(f"constexpr std::array<GameTextTable, {len(tables)}> kTables{{{{")
    out.extend(f"    {{{cpp_string(name)}, {array}}}," for name, array in names)
    out.append("}};")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--template", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("languages", nargs="*")
    args = parser.parse_args()
    faults = []
    try:
        english = read_template(args.template, faults)
        tables = [("English", list(english.items()))]
        for path in args.languages:
            tables.append(read_language(path, english, faults))
    except (OSError, UnicodeDecodeError, PoError) as error:
        faults.append(str(error))
    seen = set()
    for name, _ in tables if not faults else []:
        if name in seen:
            faults.append(f"{name} is given twice")
        seen.add(name)
    if faults:
        for fault in faults:
            print(f"po_tables: {fault}", file=sys.stderr)
        return 1
    text = cpp(tables)
    try:
        with open(args.output, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
