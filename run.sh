#!/usr/bin/env bash
# Builds Vistrel and starts it. Without a display it runs under Xvfb for a few
# seconds and saves a screenshot to build/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vistrel module-emulator

if [ -n "${DISPLAY:-}" ]; then
  exec build/vistrel
fi

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display build/vistrel &
app=$!
sleep "${VISTREL_SHOW_SECONDS:-4}"
DISPLAY=$display import -window root build/screenshot.png
echo "screenshot: build/screenshot.png"
