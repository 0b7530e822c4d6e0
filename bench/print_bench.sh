#!/usr/bin/env bash
# Builds the printing benchmark (Release unless BUILD_TYPE says otherwise) and
# runs it: cards per second (and per processor second), PDF bytes per card and
# peak memory of velkarion-cli print into one PDF file, one card per page and
# 8 per sheet, at 200 and 1,000 records.
#
#   bench/print_bench.sh [--cards N] [--keep]
#   BUILD_DIR (default build-bench), BUILD_TYPE, TMPDIR (where the card goes)
set -euo pipefail

bench=$("$(dirname "$0")/build.sh" print_bench)
QT_QPA_PLATFORM=offscreen exec "$bench" "$@"
