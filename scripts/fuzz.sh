#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build/fuzz and runs each
# for the given number of seconds (default 60) from the seed corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
export CCACHE_BASEDIR="$top"
if [ ! -f "$top/build/fuzz/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$top/build/fuzz" -G Ninja \
    -DHERONWAY_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$top/build/fuzz"
shopt -s nullglob
for target in "$top"/build/fuzz/bin/fuzz-*; do
  name=$(basename "$target")
  corpus="$top/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$top/fuzz/corpus/$name"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
    2>"$top/build/fuzz/$name.log" || { tail -50 "$top/build/fuzz/$name.log"; exit 1; }
  rm -rf /dev/shm/heronway-fuzz-*
  echo "fuzzing $name: no crash ($(ls "$corpus" | wc -l) corpus entries)"
done
