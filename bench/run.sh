#!/usr/bin/env bash
# Builds the record store benchmark (Release unless BUILD_TYPE says otherwise)
# and runs it: the benchmark table, then how the data was built, the prefix
# search's query plan and the goals at a million records.
#
#   bench/run.sh [benchmark flags]      e.g. --benchmark_filter=LoadRecord
#   BUILD_DIR (default build-bench), BUILD_TYPE (Release or RelWithDebInfo),
#   MIN_TIME (seconds per benchmark, default 0.5), TMPDIR (where the cards go)
set -euo pipefail

bench=$("$(dirname "$0")/build.sh" recordstore_bench)
QT_QPA_PLATFORM=offscreen exec "$bench" \
  --benchmark_min_time="${MIN_TIME:-0.5}" "$@"
