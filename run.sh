#!/usr/bin/env bash
# Demo: builds Vistrel and the camera module emulator, starts the emulator in
# Wi-Fi mode on 127.0.0.1 (ports 80 and 81) and the program pointed at it, then
# opens the HTTP page and connects, so live pictures show within seconds.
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
ini=build/system.ini
# The program's only configuration is its settings file: give it the module's address.
if [ -f "$ini" ] && grep -q '^DeviceIP=' "$ini"; then
  sed -i "s/^DeviceIP=.*/DeviceIP=$address/" "$ini"
elif [ -f "$ini" ] && grep -q '^\[General\]' "$ini"; then
  sed -i "/^\[General\]/a DeviceIP=$address" "$ini"
else
  printf '[General]\nDeviceIP=%s\n' "$address" >> "$ini"
fi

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
build/vistrel &
app=$!
pids+=($app)

# Open the "HTTP" page and press its connect button, as an operator would.
if command -v xdotool >/dev/null; then
  for _ in $(seq 50); do
    wid=$(xdotool search --name '^MainWindow$' 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  if [ -n "${wid:-}" ]; then
    sleep 0.5
    xdotool mousemove --window "$wid" 160 52 click 1
    sleep 0.3
    xdotool mousemove --window "$wid" 215 130 click 1
  fi
else
  echo "Open the HTTP page and press connect to see the emulator's pictures."
fi

if [ "$headless" = 1 ]; then
  sleep "${VISTREL_SHOW_SECONDS:-4}"
  import -window root build/screenshot.png
  echo "screenshot: build/screenshot.png"
else
  wait "$app"
fi
