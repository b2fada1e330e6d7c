#!/usr/bin/env bash
# Configures and builds the project in build/ with every core; TOLVIDAR_TARGETS (for example
# "tolvidar", the program alone) limits the build to those targets; TOLVIDAR_JOBS sets how many
# compile jobs run at once (every core by default).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVIDAR_BUILD_DIR:-$here/build}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="$here"
mkdir -p "$build"
# Configure when the build folder is new, the options differ from the last configure, or a build file
# changed or appeared since (an area joins the build when its folder gains a CMakeLists.txt). Otherwise
# the build tool itself configures again when a listed build file or a globbed folder changed.
configured="$build/.tolvidar-configured"
options="-G Ninja -DCMAKE_BUILD_TYPE=Release $*"
if [ ! -f "$build/build.ninja" ] || [ ! -f "$configured" ] || [ "$(cat "$configured")" != "$options" ] \
  || [ -n "$(find "$here/CMakeLists.txt" "$here/cmake" "$here/src" "$here/app" "$here/tests" "$here/bench" \
    "$here/fuzz" \( -name CMakeLists.txt -o -name '*.cmake' \) -newer "$configured" -print -quit 2>/dev/null)" ]; then
  rm -f "$configured"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; exit 1; }
  printf '%s' "$options" > "$configured"
fi
# Let moc look again: a header that gains Q_OBJECT is otherwise missed by an existing build folder.
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
targets=()
for t in ${TOLVIDAR_TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$build" --parallel "${TOLVIDAR_JOBS:-$(nproc)}" "${targets[@]}"
