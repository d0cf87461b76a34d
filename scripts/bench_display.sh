#!/bin/sh
# Display mode benchmark: push-to-pixel timings of a label, a table and a bar
# chart fed through "/ai", then an endurance run in loop mode with a push a
# second (127.0.0.1 only). Arguments: endurance minutes (default 10), push
# rounds (default 100, a label push and a sheet push each).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export DALVERO_BINARY="${DALVERO_BINARY:-$root/build/dalvero}"
[ -x "$DALVERO_BINARY" ] || "$root/scripts/build.sh"
cd "$root/frontend"
exec node scripts/bench-display.mjs "$@"
