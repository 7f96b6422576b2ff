#!/usr/bin/env bash
# Kills a program at random moments while it edits and deletes visits with reminders, ROUNDS times
# (default 300), and reports torn tables and lost reminders after each restart.
# Usage: scripts/crash-test.sh [ROUNDS] [SEED]   (builds what it needs first)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-300}
seed=${2:-20261213}
if [ ! -f "$top/build/build.ninja" ]; then
  "$top/scripts/build.sh" reminder-crash
else
  cmake --build "$top/build" --target reminder-crash
fi
exec "$top/build/tests/reminder-crash" "$rounds" "$seed"
