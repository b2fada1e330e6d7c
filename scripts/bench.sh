#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ and runs the one named (or lists them).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
TOLVIDAR_BUILD_DIR="$here/build-bench" "$here/scripts/build.sh" -DTOLVIDAR_BENCH=ON -DTOLVIDAR_TESTS=OFF
cd "$here/build-bench/bench"
if [ $# -eq 0 ]; then
  find . -maxdepth 2 -type f -executable -name 'bench_*' | sort
  exit 0
fi
exec "./$1" "${@:2}"
