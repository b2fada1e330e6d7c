#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "${TOLVIDAR_BUILD_DIR:-$here/build}"
ctest --output-on-failure --parallel "${TOLVIDAR_JOBS:-$(nproc)}" --timeout 600
