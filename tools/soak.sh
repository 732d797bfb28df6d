#!/usr/bin/env bash
# Streams from the module emulator over each link for several minutes while it
# injects faults; prints pictures shown, memory and CPU, and fails if the
# program does not hold. Usage: tools/soak.sh [minutes]  (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vistrel_soak module-emulator
build/tests/soak/vistrel_soak "${1:-5}"
