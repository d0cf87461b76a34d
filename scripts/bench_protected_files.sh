#!/bin/sh
# Builds and runs the protected file benchmark (about five minutes; the xz
# tool at -6 takes most of it). Extra arguments go to the benchmark, e.g.
#   scripts/bench_protected_files.sh --benchmark_filter='Project|XzTool'
set -eu
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DDALVERO_BUILD_SHELL=OFF
cmake --build "$build" -j2 --target protected_files_bench
exec "$build/protected_files_bench" "$@"
