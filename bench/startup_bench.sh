#!/usr/bin/env bash
# Builds Velkarion and the start-up benchmark (Release unless BUILD_TYPE says
# otherwise) and runs it on a virtual display: time from process start to the
# simple screen shown with a 20-object card, and memory at idle.
#
#   bench/startup_bench.sh [--runs N]
#   BUILD_DIR (default build-bench), BUILD_TYPE
set -euo pipefail

bench=$("$(dirname "$0")/build.sh" startup_bench)
program=$("$(dirname "$0")/build.sh" velkarion >/dev/null; echo "$(dirname "$bench")/../apps/velkarion/Velkarion")
QT_QPA_PLATFORM=xcb exec xvfb-run -a "$bench" "$program" "$@"
