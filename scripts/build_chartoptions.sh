#!/usr/bin/env bash
# Generates the chart option reference documents into the folder given as $1
# from the installed charting library (called by CMake).
set -euo pipefail
out=${1:?output folder}
cd "$(dirname "$0")/../frontend"
../scripts/install_frontend_packages.sh
# Written beside and swapped in, so an interrupted run never leaves half a set.
rm -rf "$out.tmp"
node scripts/chartoptions/generate.mjs "$out.tmp"
rm -rf "$out"
mv "$out.tmp" "$out"
