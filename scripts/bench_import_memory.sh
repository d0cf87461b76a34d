#!/bin/sh
# Builds and runs the memory-after-imports benchmark: resident memory after
# each of several imports of a large workbook, each deleted again.
# Arguments: [rounds] [rows] (default 4 rounds of 200 000 rows).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DDALVERO_BUILD_SHELL=OFF
cmake --build "$build" -j2 --target import_memory_bench
"$build/import_memory_bench" "$@"
