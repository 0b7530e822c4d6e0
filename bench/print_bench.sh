#!/usr/bin/env bash
# Builds the printing benchmark (Release unless BUILD_TYPE says otherwise) and
# runs it: cards per second and peak memory of velkarion-cli print to PDF, one
# card per page and 8 per sheet, at 200 and 1,000 records.
#
#   bench/print_bench.sh [--cards N] [--keep]
#   BUILD_DIR (default build-bench), BUILD_TYPE, TMPDIR (where the card goes)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
type=${BUILD_TYPE:-Release}

configure=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type")
if [[ ! -f $build/CMakeCache.txt ]]; then
  configure+=(-DVELK_BUILD_TESTS=OFF)
fi
cmake "${configure[@]}" >/dev/null
cmake --build "$build" --target print_bench -j2

QT_QPA_PLATFORM=offscreen exec "$build/bench/print_bench" "$@"
