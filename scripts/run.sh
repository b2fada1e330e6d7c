#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) in Release and starts it.
# The first run prepares a demo users database (login DEMO, password demo) and starts in the
# schema-creating mode, so the program's own tables exist.
# It says what it does in a few lines; the details go to a log shown when a step fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVIDAR_BUILD_DIR:-$here/build}"
log="${TMPDIR:-/tmp}/tolvidar-run.log"
: > "$log"
failed() {
  echo "That failed. The last lines of $log:"
  tail -n 40 "$log"
  exit 1
}
echo "Checking the Debian packages the program needs (missing ones are installed)..."
"$here/scripts/install-deps.sh" >> "$log" 2>&1 || failed
echo "Building the program in $build (the first build takes a few minutes)..."
TOLVIDAR_TARGETS=tolvidar "$here/scripts/build.sh" >> "$log" 2>&1 || failed
extra=()
created="$("$here/scripts/prepare-demo.sh" "$build/app" 2>> "$log")" || failed
if [ "$created" = "created" ]; then
  echo "Prepared a demo users database; its tables are created at this first start."
  extra=(-u)
fi
echo "Starting TOLVIDAR.BI (demo login: DEMO, password demo)."
exec "$build/app/tolvidar" "${extra[@]}" "$@"
