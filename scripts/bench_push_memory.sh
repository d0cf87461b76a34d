#!/bin/sh
# Builds and runs the peak-memory measurement of refused 20 MB "/ai" pushes,
# one alone and four at once (127.0.0.1 only, a few seconds).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DDALVERO_BUILD_SHELL=OFF
cmake --build "$build" -j2 --target remote_push_memory
for n in 1 4; do
  "$build/remote_push_memory" "$n"
done
