#!/usr/bin/env bash
# Builds Vesta, puts it and the seed tables into the device's program folder and starts it on
# the emulated handheld screen.
#
#   scripts/run.sh                      start in a window (needs a display)
#   scripts/run.sh --vnc [port]         no display: serve the screen over VNC (default 5900)
#   scripts/run.sh --screenshot FILE    no display: write a picture of the home screen and end
#
# HANDHELD_ROOT names the device folder (default $XDG_DATA_HOME/heronway/device);
# HANDHELD_SCALE the screen's scale on the desktop (default 2).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

mode=window
port=5900
shot=""
case "${1:-}" in
  --vnc) mode=vnc; port="${2:-5900}" ;;
  --screenshot)
    mode=screenshot
    shot="${2:?--screenshot needs a file name}"
    case "$shot" in /*) ;; *) shot="$PWD/$shot" ;; esac ;;
  "") ;;
  *) echo "usage: $0 [--vnc [port] | --screenshot FILE]" >&2; exit 2 ;;
esac

"$top/scripts/build.sh" --target Vesta

root="${HANDHELD_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/heronway/device}"
export HANDHELD_ROOT="$root"
program_dir="$root/Program Files/Heronway"

# Puts the program and the shipped tables into the device's program folder. A table file the
# user already has is never replaced. (The install chain can take this step's place.)
install_program() {
  mkdir -p "$program_dir"
  install -m 0755 "$top/build/bin/Vesta.exe" "$program_dir/Vesta.exe"
  local table
  for table in "$top"/device/seed/*.dat; do
    [ -e "$program_dir/$(basename "$table")" ] || install -m 0600 "$table" "$program_dir/"
  done
}
install_program

if [ "$mode" = window ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] \
   && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
There is no display here (DISPLAY and WAYLAND_DISPLAY are unset), so Vesta cannot open a window.
Two ways that work without one:
  $0 --vnc [port]          serve the handheld's screen over VNC; connect a VNC viewer to
                           this machine, port 5900 by default
  $0 --screenshot FILE     write a picture of the home screen to FILE and end
Writing a picture of the home screen to heronway-home.png now.
MSG
  mode=screenshot
  shot="$PWD/heronway-home.png"
fi

case "$mode" in
  vnc)
    echo "Vesta's screen is served over VNC on port $port; end with Ctrl+C." >&2
    export QT_QPA_PLATFORM="vnc:size=$((240 * ${HANDHELD_SCALE:-2}))x$((320 * ${HANDHELD_SCALE:-2})):port=$port"
    exec "$program_dir/Vesta.exe"
    ;;
  screenshot)
    script=$(mktemp)
    trap 'rm -f "$script"' EXIT
    printf 'shot %s\nquit\n' "$shot" > "$script"
    QT_QPA_PLATFORM=offscreen HANDHELD_SCRIPT="$script" "$program_dir/Vesta.exe"
    echo "The home screen is in $shot" >&2
    ;;
  *)
    exec "$program_dir/Vesta.exe"
    ;;
esac
