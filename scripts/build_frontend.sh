#!/usr/bin/env bash
# Builds the designer front end into the folder given as $1 (called by CMake).
set -euo pipefail
out=${1:?output folder}
cd "$(dirname "$0")/../frontend"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
npx vite build --outDir "$out" --emptyOutDir
