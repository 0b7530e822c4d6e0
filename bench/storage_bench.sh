#!/usr/bin/env bash
# Builds and runs the card database benchmark: writing and reading back a
# 10,000-record CONTENTS table in each family, against the SQLite store.
#   BUILD_DIR (default build-bench), BUILD_TYPE (default Release), TMPDIR
set -euo pipefail

bench=$("$(dirname "$0")/build.sh" storage_bench)
exec "$bench" "$@"
