#!/usr/bin/env bash
# Builds and runs the design save and load benchmark (64 objects, 10,000
# records carried over) for the Access, dBASE, FoxPro and Paradox families.
#   BUILD_DIR (default build-bench), BUILD_TYPE (default Release), TMPDIR
set -euo pipefail

bench=$("$(dirname "$0")/build.sh" design_bench)
exec "$bench" "$@"
