#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the program.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
exec "${TOLVIDAR_BUILD_DIR:-$here/build}/app/tolvidar" "$@"
