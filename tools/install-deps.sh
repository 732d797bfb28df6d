#!/usr/bin/env bash
# Installs the Debian packages Vistrel needs. Safe to run again: packages
# already present are not fetched, and root is needed only when some are missing.
#   tools/install-deps.sh        build and test (the suite runs offscreen)
#   tools/install-deps.sh demo   also what the demo needs (a virtual display)
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  # live pictures decoded straight to the window's pixel format
  libjpeg62-turbo-dev
  # the video container for recordings
  libavformat-dev libavcodec-dev libavutil-dev
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev
  # narrow faces for the forms' fonts where those are missing, and a CJK face
  fonts-roboto-unhinted fonts-liberation fonts-dejavu-core fonts-wqy-microhei
)
if [ "${1:-}" = demo ]; then
  packages+=(xvfb xauth imagemagick xdotool)
fi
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
