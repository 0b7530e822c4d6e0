#!/usr/bin/env bash
# Builds the database screen benchmark (Release unless BUILD_TYPE says
# otherwise) and runs it offscreen: a card of 100,000 records, Display all and
# a prefix search from the button to the rows painted, and opening the screen
# with a saved column layout.
#
#   bench/database_bench.sh
#   BUILD_DIR (default build-bench), BUILD_TYPE
set -euo pipefail

bench=$("$(dirname "$0")/build.sh" database_bench)
QT_QPA_PLATFORM=offscreen exec "$bench"
