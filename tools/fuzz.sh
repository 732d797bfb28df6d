#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60). Fails on any crash, hang or runaway memory.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
if ! installed clang || ! installed libclang-rt-14-dev; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
CXX=clang++ cmake -S tests/fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
seconds=${FUZZ_SECONDS:-60}
build-fuzz/make_seeds build-fuzz/seeds tests/data/qvga-320x240.jpg
for target in framecodec streamsplitter httpresponse jpegview; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "fuzzing $target for ${seconds}s"
  build-fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$target-" \
    "build-fuzz/corpus/$target" "build-fuzz/seeds/$target" 2>&1 | tail -n 12
done
echo "fuzzing: no crash, hang or leak found"
