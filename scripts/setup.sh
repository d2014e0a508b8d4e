#!/usr/bin/env bash
# Installs the Debian packages the till needs to build, run and test.
# Does nothing when everything is present; runs apt-get update once before installing.
set -euo pipefail

packages=(
  build-essential clang cmake pkg-config
  libsqlite3-dev sqlite3
  libpq-dev postgresql  # the shop's shared store; the tests start a server of their own
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
  libgtest-dev libgmock-dev libbenchmark-dev
  attr xvfb xdotool tzdata
  libx11-dev libxtst-dev  # bench_RealScreen: keys through XTest, the screen read back from Xvfb
  lintian cage xwayland  # package test: lint; kiosk test: the compositor and the X server it needs
  chromium poppler-utils  # report tests: the page in a real browser, the pages of its PDF
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
