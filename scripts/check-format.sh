#!/usr/bin/env bash
# Checks that the C++ sources match .clang-format and names the files that do not.
# With --fix, reformats them instead.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then
  mode=(-i)
fi
dirs=()
for d in src tests bench app fuzz; do
  [ -d "$d" ] && dirs+=("$d")
done
find "${dirs[@]}" \( -name '*.cpp' -o -name '*.h' \) -print0 \
  | xargs -0 -r -n 40 -P "$(nproc)" clang-format --style=file "${mode[@]}"
