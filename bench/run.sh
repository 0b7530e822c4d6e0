#!/usr/bin/env bash
# Builds the record store benchmark (Release unless BUILD_TYPE says otherwise)
# and runs it: the benchmark table, then how the data was built, the prefix
# search's query plan and the goals at a million records.
#
#   bench/run.sh [benchmark flags]      e.g. --benchmark_filter=LoadRecord
#   BUILD_DIR (default build-bench), BUILD_TYPE (Release or RelWithDebInfo),
#   MIN_TIME (seconds per benchmark, default 0.5), TMPDIR (where the cards go)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
type=${BUILD_TYPE:-Release}

configure=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type")
if [[ ! -f $build/CMakeCache.txt ]]; then
  configure+=(-DVELK_BUILD_TESTS=OFF)
fi
cmake "${configure[@]}" >/dev/null
cmake --build "$build" --target recordstore_bench -j2

QT_QPA_PLATFORM=offscreen exec "$build/bench/recordstore_bench" \
  --benchmark_min_time="${MIN_TIME:-0.5}" "$@"
