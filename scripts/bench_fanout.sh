#!/bin/sh
# Fan-out benchmark: one mosquitto broker on 127.0.0.1, N display-mode
# instances of the program (browser mode, one process each, shown in headless
# Chromium) subscribed to it, one publisher at R messages a second for S
# seconds. Prints, per screen, messages shown and lost and the p50/p95 time
# from publish to the DOM, and each program's resident memory.
# Arguments: instances (default 8), messages a second (default 10),
# seconds (default 60), and what the messages update: "label" (a component's
# content, the default) or "sheet" (a table's rows, through the push log).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export DALVERO_BINARY="${DALVERO_BINARY:-$root/build/dalvero}"
[ -x "$DALVERO_BINARY" ] || "$root/scripts/build.sh"
cd "$root/frontend"
exec node scripts/bench-fanout.mjs "$@"
