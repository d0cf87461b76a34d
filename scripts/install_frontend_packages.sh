#!/usr/bin/env bash
# Installs the npm packages of a web front end (frontend/ unless another
# folder of the repo is given) exactly as locked, only when the lock file's
# content changed. Several builds may share one node_modules, so installs are
# serialised.
set -euo pipefail
cd "$(dirname "$0")/../${1:-frontend}"
exec 9>.npm-install.lock
flock 9
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ "$(cat node_modules/.installed-lock-hash 2>/dev/null || true)" != "$want" ]; then
  npm ci --no-audit --no-fund
  echo "$want" > node_modules/.installed-lock-hash
fi
