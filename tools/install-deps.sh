#!/usr/bin/env bash
# Installs the Debian packages Vistrel needs to build, test and run headless.
# Safe to run again: packages already present are not fetched.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev
  xvfb xauth imagemagick xdotool
  fonts-wqy-microhei fonts-roboto-unhinted fonts-liberation
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
