#!/usr/bin/env bash
# Saves a picture of the running production window, as an operator sees it,
# on a virtual display (Xvfb): start-up, the last card loaded, the screen
# asked for, then a grab of the window.
#
#   scripts/screenshot.sh OUT.png [--home DIR] [--screen simple|advanced|database|preview|photo-preview|interface]
#                                 [--scale 2]
#
# The program directory defaults to ./home (made on first start with the
# default card). The program is build/apps/velkarion/Velkarion unless
# VELKARION is set.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
program="${VELKARION:-$here/build/apps/velkarion/Velkarion}"
out=""
home="home"
screen="simple"
scale="1"
while [ $# -gt 0 ]; do
  case "$1" in
    --home) home="$2"; shift 2 ;;
    --screen) screen="$2"; shift 2 ;;
    --scale) scale="$2"; shift 2 ;;
    -*) echo "usage: $0 OUT.png [--home DIR] [--screen NAME] [--scale N]" >&2; exit 2 ;;
    *) out="$1"; shift ;;
  esac
done
[ -n "$out" ] || { echo "usage: $0 OUT.png [--home DIR] [--screen NAME] [--scale N]" >&2; exit 2; }
[ -x "$program" ] || { echo "$program not built (bash scripts/build.sh)" >&2; exit 1; }
mkdir -p "$home" "$(dirname "$out")"

QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1440x24" \
  "$program" --home "$home" --screenshot "$out" --screen "$screen"
echo "$out"
