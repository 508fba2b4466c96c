#!/usr/bin/env bash
# Installs every build, test and benchmark dependency from Debian packages.
# Idempotent and non-interactive; runs as root (or through sudo when available).
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-image-formats-plugins qt6-translations-l10n
  libsqlite3-dev sqlite3 zlib1g-dev libxlsxwriter-dev libzip-dev libffi-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libspng-dev libpng-dev libgif-dev libstb-dev pngcheck imagemagick libxml2-utils
  zbar-tools
  fonts-dejavu-core xvfb xauth
  file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
