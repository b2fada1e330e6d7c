#!/usr/bin/env bash
# Configures (once) and builds the project in build/ with every core.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVIDAR_BUILD_DIR:-$here/build}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="$here"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
