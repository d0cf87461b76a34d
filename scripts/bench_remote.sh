#!/bin/sh
# Builds and runs the remote push benchmark: "/ai" pushes of 10 rows beside a
# bare handler on the same server, at 1, 8 and 64 connections (127.0.0.1
# only, about 15 s). Extra arguments go to Google Benchmark.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DDALVERO_BUILD_SHELL=OFF
cmake --build "$build" -j2 --target remote_push_bench
"$build/remote_push_bench" --benchmark_counters_tabular=true "$@"
