#!/usr/bin/env bash
# Installs Heronway on the emulated handheld through the real install chain:
#   build -> VestaSetup -> CEAppMgr.exe -> program and tables in the device folder.
# The device folder is HANDHELD_ROOT, or $XDG_DATA_HOME/heronway/device when it is unset.
# The build folder is build/ (HERONWAY_BUILD_DIR to use another). Prints the installed
# program's path on the last line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${HERONWAY_BUILD_DIR:-$top/build}"

if [ "$build" = "$top/build" ]; then
  "$top/scripts/build.sh" --target VestaSetup CEAppMgr
else
  "$top/scripts/install-deps.sh"
  export CCACHE_BASEDIR="$top"
  [ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja
  cmake --build "$build" --target VestaSetup CEAppMgr
fi
bin="$build/bin"

# The installer finds the manager through "InstalledDir" in the stand-in desktop registry.
registry="${DESKTOP_REGISTRY:-${XDG_CONFIG_HOME:-$HOME/.config}/desktop-registry.reg}"
registered=""
if [ -r "$registry" ]; then
  registered=$(sed -n 's/^"InstalledDir"="\(.*\)"\r\{0,1\}$/\1/Ip' "$registry" | tail -n 1 | sed 's/\\\\/\\/g; s/\\"/"/g')
fi
if [ "${registered%/}" != "$bin" ]; then
  "$bin/CEAppMgr.exe" --register
fi

root="${HANDHELD_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/heronway/device}"
export HANDHELD_ROOT="$root"
if ! "$bin/VestaSetup"; then
  echo "install-device: VestaSetup could not start the device application manager" >&2
  exit 1
fi
program="$root/Program Files/Heronway/Vesta.exe"
if [ ! -x "$program" ]; then
  echo "install-device: Heronway was not installed on the device ($root)" >&2
  exit 1
fi
echo "$program"
