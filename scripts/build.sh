#!/usr/bin/env bash
# Configures (once) and builds the project into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# Paths under the source folder hash as relative ones and the build folder is left out of the
# hash, so build folders side by side (cpack's build of the other edition) share objects.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
if [ ! -f "$top/build/build.ninja" ]; then
  cmake -S "$top" -B "$top/build" -G Ninja
fi
cmake --build "$top/build" "$@"
