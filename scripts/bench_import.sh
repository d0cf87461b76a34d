#!/bin/sh
# Builds and runs the workbook import benchmarks (bounded: a few iterations),
# then the memory-after-imports run: resident memory after each of 4 imports
# of a large workbook, each deleted again.
# Extra arguments go to Google Benchmark, e.g. --benchmark_filter=Import.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DDALVERO_BUILD_SHELL=OFF
cmake --build "$build" -j2 --target import_bench import_memory_bench
"$build/import_bench" "$@"
"$build/import_memory_bench" 4 200000
