#!/usr/bin/env bash
# Builds the import benchmark (Release unless BUILD_TYPE says otherwise) and
# runs it: a 10,000-line import file in one poll against a 1,000-line one, and
# 10,000-row .xls and .xlsx worksheets (written by Debian's python3-xlwt and
# python3-openpyxl) imported as new records.
#   BUILD_DIR (default build-bench), BUILD_TYPE, TMPDIR (where the cards go)
set -euo pipefail

bench=$("$(dirname "$0")/build.sh" exchange_bench)
QT_QPA_PLATFORM=offscreen exec "$bench" "$@"
