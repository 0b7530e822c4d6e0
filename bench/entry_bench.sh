#!/usr/bin/env bash
# Builds the data entry benchmark (Release unless BUILD_TYPE says otherwise)
# and runs it offscreen: key press to the live card preview repainted, and
# Save of a record with a photo.
#
#   bench/entry_bench.sh [--runs N]
#   BUILD_DIR (default build-bench), BUILD_TYPE
set -euo pipefail

bench=$("$(dirname "$0")/build.sh" entry_bench)
QT_QPA_PLATFORM=offscreen exec "$bench" "$@"
