#!/usr/bin/python3
"""Runs the python3-sqlparse lexer and its parse over a corpus file and prints
the processor time of the best of several repeats of each (the process's own
processor time: other work on the machine does not count).

Usage: sqlparse_baseline.py CORPUS_FILE [REPEATS]
Prints: "lexer cpu SECONDS TOKENS" and "parse cpu SECONDS TOKENS".
"""
import sys
import time

import sqlparse
from sqlparse import lexer


def best_of(repeats, work):
    best = None
    result = None
    for _ in range(repeats):
        start = time.process_time()
        result = work()
        elapsed = time.process_time() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def main():
    path = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    seconds, tokens = best_of(repeats, lambda: sum(1 for _ in lexer.tokenize(text)))
    print(f"lexer cpu {seconds:.4f} {tokens}")
    seconds, tokens = best_of(repeats, lambda: sum(len(list(s.flatten())) for s in sqlparse.parse(text)))
    print(f"parse cpu {seconds:.4f} {tokens}")


if __name__ == "__main__":
    main()
