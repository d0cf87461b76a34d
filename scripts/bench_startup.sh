#!/usr/bin/env bash
# Start-up time: from launching browser mode to the first answered bridge
# call (which waits for the key set and the stores). Runs N times (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${DALVERO_BINARY:-build/dalvero}
runs=${1:-10}
total=0
for i in $(seq "$runs"); do
  out=$(mktemp)
  start=$(date +%s%N)
  "$bin" --serve --token bench >"$out" 2>&1 &
  pid=$!
  until port=$(grep -o '127.0.0.1:[0-9]*' "$out" 2>/dev/null | cut -d: -f2) && [ -n "$port" ]; do sleep 0.005; done
  until curl -sf -H 'X-Dalvero-Token: bench' -d '{"name":"CheckMapAPILoaded","args":[]}' \
        "http://127.0.0.1:$port/bridge/call" >/dev/null; do sleep 0.005; done
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$out"
  echo "run $i: ${ms} ms to the first answered call"
  total=$((total + ms))
done
echo "mean: $((total / runs)) ms over $runs runs"
