#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the C++ suite
# (including the real window under Xvfb), the front end's unit tests and the
# end-to-end tests in headless Chromium against browser mode.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
# Benchmarks are only compiled here (they run by their own scripts).
cmake --build build -j2 --target benchmarks

# The fuzz targets must keep building, and no seed may crash one.
echo "== Fuzz targets over their seeds"
scripts/fuzz.sh --seeds

echo "== C++ tests"
ctest --test-dir build --output-on-failure -j2

echo "== Lint and format (front end, console, C++)"
scripts/lint.sh

echo "== Front-end unit tests"
(cd frontend && npx vitest run)

echo "== End-to-end tests"
(cd frontend && DALVERO_BINARY="$PWD/../build/dalvero" node --test --test-concurrency=1 e2e/)
