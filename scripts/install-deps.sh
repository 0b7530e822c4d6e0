#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  libgraphicsmagick++1-dev graphicsmagick
  fonts-liberation
  libzint-dev zbar-tools
  libsane-dev libsane1 sane-utils libxcb1-dev
  fontconfig poppler-utils
  libsodium-dev
  xvfb xauth imagemagick tango-icon-theme qt6-svg-dev libqt6svg6
  cups printer-driver-cups-pdf
  pxlib-dev python3-dbf pgdbf libdbd-xbase-perl
  libfreexl-dev libzip-dev
  python3-xlwt python3-openpyxl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
