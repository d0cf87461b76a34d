#!/usr/bin/env bash
# Rebuilds the remote update console into templates/static (index.html and
# assets/), where it is committed; the C++ build only embeds the result.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/console"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
rm -rf "$root/templates/static/assets" "$root/templates/static/index.html"
npx vite build
