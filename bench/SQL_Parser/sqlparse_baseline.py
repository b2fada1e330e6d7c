#!/usr/bin/python3
"""Runs the python3-sqlparse lexer, or its parse, over a corpus file and
prints its MB/s.

Usage: sqlparse_baseline.py CORPUS_FILE [REPEATS] [parse]
"""
import sys
import time

import sqlparse
from sqlparse import lexer


def main():
    path = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    parse = len(sys.argv) > 3 and sys.argv[3] == "parse"
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8")
    best = None
    tokens = 0
    for _ in range(repeats):
        start = time.perf_counter()
        if parse:
            tokens = sum(len(list(s.flatten())) for s in sqlparse.parse(text))
        else:
            tokens = sum(1 for _ in lexer.tokenize(text))
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    mb = len(data) / 1e6
    what = "sqlparse.parse" if parse else "sqlparse lexer"
    print(f"{what}: {mb:.2f} MB, {tokens} tokens, {best:.3f} s, {mb / best:.2f} MB/s")


if __name__ == "__main__":
    main()
