#!/usr/bin/env bash
# Builds Heronway and starts it through its launcher, build/bin/heronway, as the installed
# `heronway` starts it: installs or updates the program on the emulated handheld through the
# real install chain (VestaSetup -> device application manager -> device folder), starts the
# reminder raiser when it is not running, and opens the program on the handheld's screen.
#
#   scripts/run.sh                      start in a window (needs a display)
#   scripts/run.sh --vnc [port]         no display: serve the screen over VNC on the loopback
#                                       address (default port 5900; heronway --help tells more)
#   scripts/run.sh --screenshot FILE    no display: write a picture of the home screen and end
#
# HANDHELD_ROOT names the device folder (default $XDG_DATA_HOME/heronway/device); the user's
# tables there are kept across runs and reinstalls. HANDHELD_SCALE is the screen's scale on
# the desktop (default 2). `build/bin/heronway --help` tells the rest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

case "${1:-}" in
  -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac

"$top/scripts/build.sh" --target Vesta VestaSetup CEAppMgr handheld-notify heronway_launcher
# From the source tree the raiser's notifications show the icon from the sources (an installed
# Heronway has it in the icon theme).
icon="$top/device/resources/icons/heronway.png"
[ -f "$icon" ] && export HANDHELD_NOTIFY_ICON="${HANDHELD_NOTIFY_ICON:-$icon}"
exec "$top/build/bin/heronway" "$@"
