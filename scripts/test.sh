#!/usr/bin/env bash
# Builds everything and runs every test, then a short bounded fuzzing run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
cd "$top/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j2 --timeout 900
"$top/scripts/fuzz.sh" 30
