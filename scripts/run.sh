#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) in Release and starts it.
# The first run prepares a demo users database (login DEMO, password demo) and starts in the
# schema-creating mode, so the program's own tables exist.
# It says what it does in a few lines and shows the build's progress; the details go to a log of
# the user's own (under $XDG_CACHE_HOME), shown when a step fails. When nothing changed since the
# last build it starts the program without building.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVIDAR_BUILD_DIR:-$here/build}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tolvidar"
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
  cache="${TMPDIR:-/tmp}/tolvidar-$(id -u)"
  mkdir -p -m 700 "$cache"
fi
log="$cache/run.log"
: > "$log"
# Ctrl-C stops it with one line; what was done so far stays (an interrupted build goes on next time).
trap 'echo; echo "Stopped."; exit 130' INT
failed() {
  echo
  echo "That failed. The last lines of $log:"
  tail -n 40 "$log"
  exit 1
}
minutes() {
  local s=$1
  if [ "$s" -lt 60 ]; then echo "${s} s"; else echo "$((s / 60)) min $((s % 60)) s"; fi
}

echo "Checking the Debian packages the program needs (missing ones are installed)..."
"$here/scripts/install-deps.sh" >> "$log" 2>&1 || failed

# The build is skipped when no source or build file changed since the last one run.sh finished.
built="$build/.tolvidar-run-built"
if [ -x "$build/app/tolvidar" ] && [ -f "$built" ] \
  && [ -z "$(find "$here/CMakeLists.txt" "$here/cmake" "$here/src" "$here/app" "$here/scripts/build.sh" \
    -newer "$built" -print -quit 2>/dev/null)" ]; then
  echo "The program in $build is up to date."
else
  jobs="${TOLVIDAR_JOBS:-$(nproc)}"
  took="$cache/build-seconds"
  if [ -x "$build/app/tolvidar" ]; then
    echo "Building what changed in $build..."
  elif [ -s "$took" ]; then
    echo "Building the program in $build: the last whole build here took $(minutes "$(cat "$took")")."
  else
    echo "Building the program in $build: a first build compiles about 300 files, which takes up to an"
    echo "hour (an hour with 3 jobs on a busy 8-core machine, less with more free cores); this one uses $jobs jobs."
  fi
  # A build that is interrupted or fails leaves no mark, so the next run builds again.
  rm -f "$built"
  mkdir -p "$build"
  mark="$(mktemp "$build/.tolvidar-run-building.XXXXXX")"
  first=0
  [ -x "$build/app/tolvidar" ] || first=1
  tty=0
  [ -t 1 ] && tty=1
  start=$SECONDS
  # Every line goes to the log; the build tool's "[step/steps]" lines become one refreshed line
  # (a new line at every tenth when the output is no terminal).
  progress() {
    local line step steps pct shown=-1 elapsed left text
    [ "$tty" = 1 ] && printf '  preparing the build...'
    while IFS= read -r line; do
      printf '%s\n' "$line" >> "$log"
      [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
      step=${BASH_REMATCH[1]}
      steps=${BASH_REMATCH[2]}
      pct=$((step * 100 / steps))
      elapsed=$((SECONDS - start))
      text="  step $step of $steps ($pct %), $(minutes "$elapsed") so far"
      if [ "$step" -ge 10 ] && [ "$elapsed" -ge 20 ] && [ "$step" -lt "$steps" ]; then
        left=$((elapsed * (steps - step) / step))
        text="$text, about $(minutes "$left") left"
      fi
      if [ "$tty" = 1 ]; then
        printf '\r\033[K%s' "$text"
      elif [ $((pct / 10)) -gt "$shown" ]; then
        shown=$((pct / 10))
        echo "$text"
      fi
    done
    [ "$tty" = 1 ] && echo
    return 0
  }
  if ! TOLVIDAR_TARGETS=tolvidar "$here/scripts/build.sh" 2>&1 | progress; then
    rm -f "$mark"
    failed
  fi
  mv -f "$mark" "$built"
  [ "$first" = 1 ] && echo "$((SECONDS - start))" > "$took"
  echo "Built in $(minutes "$((SECONDS - start))")."
fi

extra=()
created="$("$here/scripts/prepare-demo.sh" "$build/app" 2>> "$log")" || failed
if [ "$created" = "created" ]; then
  echo "Prepared a demo users database; its tables are created at this first start."
  extra=(-u)
fi
echo "Starting TOLVIDAR.BI (demo login: DEMO, password demo)."
exec "$build/app/tolvidar" "${extra[@]}" "$@"
