#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the program.
# The first run prepares a demo users database (login DEMO, password demo) and starts in the
# schema-creating mode, so the program's own tables exist.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
exe_dir="${TOLVIDAR_BUILD_DIR:-$here/build}/app"
extra=()
if [ "$("$here/scripts/prepare-demo.sh" "$exe_dir")" = "created" ]; then
  extra=(-u)
fi
exec "$exe_dir/tolvidar" "${extra[@]}" "$@"
