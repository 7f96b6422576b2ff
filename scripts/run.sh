#!/usr/bin/env bash
# Builds Heronway, installs it on the emulated handheld through the real install chain
# (VestaSetup -> device application manager -> device folder), starts the reminder raiser
# when it is not running, and starts the program on the emulated handheld screen.
#
#   scripts/run.sh                      start in a window (needs a display)
#   scripts/run.sh --vnc [port]         no display: serve the screen over VNC (default 5900)
#   scripts/run.sh --screenshot FILE    no display: write a picture of the home screen and end
#
# HANDHELD_ROOT names the device folder (default $XDG_DATA_HOME/heronway/device); the user's
# tables there are kept across runs and reinstalls. HANDHELD_SCALE is the screen's scale on
# the desktop (default 2).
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
  -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "usage: $0 [--vnc [port] | --screenshot FILE]" >&2; exit 2 ;;
esac

export HANDHELD_ROOT="${HANDHELD_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/heronway/device}"
"$top/scripts/build.sh" --target Vesta VestaSetup CEAppMgr handheld-notify
program=$("$top/scripts/install-device.sh" | tail -n 1)

if [ "$mode" = window ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] \
   && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
There is no display here (DISPLAY and WAYLAND_DISPLAY are unset), so Vesta cannot open a window.
Two ways that work without one:
  $0 --vnc [port]
      serves the handheld's screen over VNC; connect a VNC viewer to this machine
      (port 5900 by default)
  $0 --screenshot FILE
      writes a picture of the home screen to FILE and ends
Writing a picture of the home screen to heronway-home.png now.
MSG
  mode=screenshot
  shot="$PWD/heronway-home.png"
fi

# The raiser shows reminders as desktop notifications, also while Vesta is not running.
if [ "$mode" != screenshot ]; then
  icon="$top/device/resources/icons/heronway.png"
  [ -f "$icon" ] && export HANDHELD_NOTIFY_ICON="$icon"
  setsid "$top/build/bin/handheld-notify" run --if-not-running </dev/null >/dev/null 2>&1 &
fi

case "$mode" in
  window)
    exec "$program"
    ;;
  vnc)
    scale="${HANDHELD_SCALE:-2}"
    echo "Serving the handheld's screen over VNC on port $port; connect a VNC viewer to it (Ctrl+C ends)."
    QT_QPA_PLATFORM="vnc:size=$((240 * scale))x$((320 * scale)):port=$port" exec "$program"
    ;;
  screenshot)
    script=$(mktemp)
    trap 'rm -f "$script"' EXIT
    printf 'shot %s\nquit\n' "$shot" > "$script"
    HANDHELD_SCRIPT="$script" QT_QPA_PLATFORM=offscreen "$program"
    echo "The home screen is in $shot"
    ;;
esac
