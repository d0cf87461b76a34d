#!/bin/sh
# Canvas benchmark: builds a page of 200 components by drags in Chromium
# against browser mode (127.0.0.1 only) and traces dragging one, dragging
# 100 selected, a zoom step and grouping 100 with the DevTools protocol.
# Argument: the number of components (default 200).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export DALVERO_BINARY="${DALVERO_BINARY:-$root/build/dalvero}"
[ -x "$DALVERO_BINARY" ] || "$root/scripts/build.sh"
cd "$root/frontend"
exec node scripts/bench-canvas.mjs "$@"
