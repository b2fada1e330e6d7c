#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, and the
# further packages named as arguments (the fuzz build's compiler, for instance).
# Safe to run again: only missing packages are fetched.
set -euo pipefail

# fonts-liberation2: reports name Arial, Times New Roman and Courier New; fonts of the same
# widths keep their texts where they were laid out. fonts-dejavu-extra: a font without bold and
# italic faces for the PDF tests, which read the text back with poppler-utils and mupdf-tools;
# fonts-lohit-deva: a Devanagari font for the same tests' texts of that script; fonts-symbola:
# emoji with outlines for them; fonts-urw-base35: fonts without TrueType outlines (Nimbus Roman),
# which Qt's PDF writer draws, for a PDF test and benchmark.
# qt6-image-formats-plugins: the picture readers users may have (TIFF, WebP, ICNS ...), tried by
# the picture tests and the fuzzing.
# The database servers are for the tests, which start throw-away instances of their own on free
# ports; the system services the packages bring are not left running (see the end).
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6opengl6-dev libxkbcommon-dev libgl-dev libvulkan-dev libqt6sql6-ibase libqt6sql6-odbc libqt6sql6-sqlite
  qt6-charts-dev libqscintilla2-qt6-dev qt6-image-formats-plugins
  firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  unixodbc unixodbc-dev libsqliteodbc sqlite3
  postgresql odbc-postgresql mariadb-server odbc-mariadb firebird3.0-server
  libsqlite3-dev zlib1g-dev libjpeg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils mupdf-tools python3-sqlparse
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-lohit-deva fonts-symbola fonts-urw-base35 xdg-utils shared-mime-info libfile-mimeinfo-perl adwaita-icon-theme
  "$@"
)

# One question to dpkg for every package; a name it does not know is simply not listed.
declare -A installed=()
while read -r name status; do
  [ "$status" = "ii" ] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

# Where systemd runs, the services of servers installed just now are stopped and not started at boot.
if [ -d /run/systemd/system ] && command -v systemctl > /dev/null; then
  for p in "${missing[@]}"; do
    case "$p" in
      postgresql) unit=postgresql ;;
      mariadb-server) unit=mariadb ;;
      firebird3.0-server) unit=firebird3.0 ;;
      *) continue ;;
    esac
    $SUDO systemctl disable --now "$unit" > /dev/null 2>&1 || true
  done
fi
