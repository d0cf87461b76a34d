#!/usr/bin/env bash
# Installs what is missing, builds, and starts the designer. Without a
# display the program says so and serves the designer to a browser instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/dalvero "$@"
