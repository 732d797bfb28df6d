#!/usr/bin/env bash
# Builds Vistrel and runs the whole test suite (Qt Test cases under CTest).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build
# A failing case's lines can drown in the programs' own logging: repeat them last.
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@" 2>&1 | tee ctest-output.log || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- failed checks ---"
  grep -A4 -E "^(FAIL!|XPASS|QFATAL)" ctest-output.log || true
fi
exit "$status"
