#!/usr/bin/env bash
# Builds the designer front end into the folder given as $1 (called by CMake).
set -euo pipefail
out=${1:?output folder}
cd "$(dirname "$0")/../frontend"
../scripts/install_frontend_packages.sh
npx vite build --outDir "$out" --emptyOutDir
