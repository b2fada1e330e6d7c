#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ and runs them.
#   scripts/bench.sh [all]          every benchmark with its own defaults, one after the other;
#                                   exits 1 when one missed its own target (or failed), naming it
#   scripts/bench.sh list           the benchmarks' names
#   scripts/bench.sh NAME [ARGS]    one benchmark (a name as `list` gives it) with its arguments
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
TOLVIDAR_BUILD_DIR="$here/build-bench" "$here/scripts/build.sh" -DTOLVIDAR_BENCH=ON -DTOLVIDAR_TESTS=OFF
cd "$here/build-bench/bench"
benchmarks=$(find . -maxdepth 2 -type f -executable -name 'bench_*' | sed 's|^\./||' | sort)
case "${1:-all}" in
list)
  echo "$benchmarks"
  ;;
all)
  missed=()
  for b in $benchmarks; do
    echo "=== $b (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    if ! "./$b"; then
      missed+=("$b")
    fi
    echo "=== $b done (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  done
  if [ ${#missed[@]} -gt 0 ]; then
    echo "missed a target: ${missed[*]}"
    exit 1
  fi
  echo "every benchmark met its targets"
  ;;
*)
  exec "./$1" "${@:2}"
  ;;
esac
