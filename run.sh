#!/usr/bin/env bash
# Demo: builds Vistrel and the camera module emulator, starts the emulator in
# Wi-Fi mode on 127.0.0.1 (ports 80 and 81) and the program connected to it, so
# live pictures show within seconds.
# Without a display it all runs under Xvfb and saves build/screenshot.png.
#
# To use a real module instead, just run build/vistrel and connect over its
# serial port or its Wi-Fi address (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh demo
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vistrel module-emulator

address=127.0.0.1

pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT

headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  export DISPLAY=:$((90 + RANDOM % 9))
  Xvfb "$DISPLAY" -screen 0 1280x720x24 -nolisten tcp &
  pids+=($!)
  sleep 1
fi

build/tools/module-emulator/module-emulator --mode wifi --ssid demo --listen "$address" &
pids+=($!)
sleep 0.5
# Connects at start and remembers the address, as picking it by hand would.
build/vistrel --address "$address" &
app=$!
pids+=($app)

if [ "$headless" = 1 ]; then
  sleep "${VISTREL_SHOW_SECONDS:-4}"
  import -window root build/screenshot.png
  echo "screenshot: build/screenshot.png"
else
  wait "$app"
fi
