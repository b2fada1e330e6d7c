#!/usr/bin/python3
"""Runs the python3-sqlparse lexer over a corpus file and prints its MB/s.

Usage: sqlparse_baseline.py CORPUS_FILE [REPEATS]
"""
import sys
import time

from sqlparse import lexer


def main():
    path = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8")
    best = None
    tokens = 0
    for _ in range(repeats):
        start = time.perf_counter()
        tokens = sum(1 for _ in lexer.tokenize(text))
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    mb = len(data) / 1e6
    print(f"sqlparse lexer: {mb:.2f} MB, {tokens} tokens, {best:.3f} s, {mb / best:.2f} MB/s")


if __name__ == "__main__":
    main()
