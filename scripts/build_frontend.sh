#!/usr/bin/env bash
# Builds the designer front end into the folder given as $1 (called by CMake).
set -euo pipefail
out=${1:?output folder}
cd "$(dirname "$0")/../frontend"
# Reinstall only when the lock file's content changed; several builds may
# share one node_modules, so installs are serialised.
exec 9>.npm-install.lock
flock 9
want=$(sha256sum package-lock.json | cut -d' ' -f1)
have=$(cat node_modules/.installed-lock-hash 2>/dev/null || true)
if [ "$want" != "$have" ]; then
  npm ci --no-audit --no-fund
  echo "$want" > node_modules/.installed-lock-hash
fi
flock -u 9
npx vite build --outDir "$out" --emptyOutDir
