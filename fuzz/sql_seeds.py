#!/usr/bin/env python3
"""Writes the SQL texts of the parser's tests as seeds of the sql_parser fuzz target.

Usage: sql_seeds.py TEST_FOLDER SEED_FOLDER. Every C++ string literal of the tests that
begins with a statement word becomes one seed; its first byte (a blank) asks the target
for the UTF-8 text as it is.
"""
import hashlib
import pathlib
import re
import sys

STATEMENT = re.compile(r"\s*(select|insert|update|delete|merge|list|nest)\b", re.IGNORECASE)
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def unescape(text):
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8", "replace")


def main():
    tests, seeds = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    seeds.mkdir(parents=True, exist_ok=True)
    found = set()
    for source in sorted(tests.glob("*.cpp")) + sorted(tests.glob("*.h")):
        for match in LITERAL.finditer(source.read_text(encoding="utf-8")):
            try:
                text = unescape(match.group(1))
            except (UnicodeDecodeError, UnicodeEncodeError):
                continue
            if STATEMENT.match(text):
                found.add(text)
    for text in found:
        data = b" " + text.encode("utf-8")
        (seeds / hashlib.sha1(data).hexdigest()).write_bytes(data)
    print(f"{len(found)} SQL seeds")


if __name__ == "__main__":
    main()
