#!/usr/bin/env bash
# Builds the remote update console into the folder given as $1 (called by
# CMake); the program carries it as templates/static/index.html and assets/.
set -euo pipefail
out=${1:?output folder}
cd "$(dirname "$0")/../console"
../scripts/install_frontend_packages.sh console
npx vite build --outDir "$out" --emptyOutDir
