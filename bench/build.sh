#!/usr/bin/env bash
# Builds one benchmark target and prints the path of its executable.
#   bench/build.sh TARGET
#   BUILD_DIR (default build-bench), BUILD_TYPE (default Release)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
type=${BUILD_TYPE:-Release}

configure=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type")
if [[ ! -f $build/CMakeCache.txt ]]; then
  configure+=(-DVELK_BUILD_TESTS=OFF)
fi
cmake "${configure[@]}" >/dev/null
cmake --build "$build" --target "$1" -j2 >&2
echo "$build/bench/$1"
