#!/usr/bin/env python3
"""Writes the string literals of test sources as seeds of a fuzz target.

Usage: literal_seeds.py [--prefix TEXT] PATTERN SEED_FOLDER SOURCE...
Every C++ string literal of the sources (adjacent literals joined, raw literals included)
in which PATTERN is found (case-insensitive) becomes one seed, its bytes led by TEXT.
"""
import argparse
import hashlib
import pathlib
import re

TOKEN = re.compile(
    r"""(?P<comment>//[^\n]*|/\*.*?\*/)
      | (?<![\w])(?:u8|u|U|L)?R"(?P<delim>[^(\s"\\]{0,16})\((?P<raw>.*?)\)(?P=delim)"
      | (?P<word>[A-Za-z_]\w*|\d(?:[\w.]|'\w)*)
      | "(?P<plain>(?:[^"\\\n]|\\.)*)"
      | '(?:[^'\\\n]|\\.)*'
    """,
    re.DOTALL | re.VERBOSE,
)


def unescape(text):
    """The bytes of a literal's text: UTF-8, with its escapes (\\xNN as a byte) resolved."""
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1")


def literals(source):
    """The literals of a source, adjacent ones joined."""
    current, end = None, 0
    for match in TOKEN.finditer(source):
        if match.group("raw") is not None:
            text = match.group("raw").encode("utf-8")
        elif match.group("plain") is not None:
            try:
                text = unescape(match.group("plain"))
            except (UnicodeDecodeError, UnicodeEncodeError):
                text = None
        else:
            if match.group("comment") is None:
                if current is not None:
                    yield current
                current = None
            continue
        if current is not None and (text is None or source[end : match.start()].strip()):
            yield current
            current = None
        if text is not None:
            current = text if current is None else current + text
        end = match.end()
    if current is not None:
        yield current


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--prefix", default="")
    arguments.add_argument("pattern")
    arguments.add_argument("seeds", type=pathlib.Path)
    arguments.add_argument("sources", type=pathlib.Path, nargs="+")
    options = arguments.parse_args()
    pattern = re.compile(options.pattern.encode("utf-8"), re.IGNORECASE)
    options.seeds.mkdir(parents=True, exist_ok=True)
    found = set()
    for source in options.sources:
        for text in literals(source.read_text(encoding="utf-8")):
            if pattern.search(text):
                found.add(options.prefix.encode("utf-8") + text)
    for data in found:
        (options.seeds / hashlib.sha1(data).hexdigest()).write_bytes(data)
    print(f"{len(found)} seeds")


if __name__ == "__main__":
    main()
