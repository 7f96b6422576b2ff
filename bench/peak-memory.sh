#!/usr/bin/env bash
# Peak resident memory of Vesta.exe on the made-up twenty-year diary, scenario by scenario:
# the median of three runs of `/usr/bin/time` each, on a fresh copy of the diary every run.
#
#   bench/peak-memory.sh [SCALE ...]      (default: 1 8; needs ./scripts/build.sh first)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/bin"
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 8)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"

# The automation lines of each scenario (docs/AUTOMATION.md).
declare -A scenarios=(
  ["start and quit"]=$'quit\n'
  ["every report"]=$'command 32776\ncommand 32777\ncommand 32781\ncommand 32782\nquit\n'
  ["intake report"]=$'command 32782\nquit\n'
  ["edit and save a reading"]=$'command 32776\nselect 1011 0\nclick 1012\ntext 1005 edited\nok\nquit\n'
)

for scale in "${scales[@]}"; do
  diary="$work/diary-x$scale"
  "$bin/floor_bench" --write-diary "$diary" "$scale"
  for name in "start and quit" "every report" "intake report" "edit and save a reading"; do
    printf '%s' "${scenarios[$name]}" >"$work/script.txt"
    peaks=()
    for run in 1 2 3; do
      rm -rf "$work/device" && cp -a "$diary" "$work/device"
      read -r status peak < <(HANDHELD_ROOT="$work/device" HANDHELD_SCRIPT="$work/script.txt" \
        /usr/bin/time -f '%x %M' "$bin/Vesta.exe" 2>&1 >/dev/null | tail -1)
      if [ "$status" != 0 ]; then
        echo "peak-memory: Vesta.exe ended with status $status in \"$name\" at x$scale" >&2
        exit 1
      fi
      peaks+=("$peak")
    done
    median=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n 2p)
    awk -v s="$scale" -v n="$name" -v m="$median" -v r="${peaks[*]}" \
      'BEGIN { printf "x%-2s %-26s %6.1f MB  (runs: %s KiB)\n", s, n, m / 1024, r }'
  done
done
