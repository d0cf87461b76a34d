#!/usr/bin/env bash
# Lints and checks the formatting of the front end and the remote console.
# Both use the tools pinned in frontend/package.json.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/frontend/node_modules/.bin"

(cd frontend && "$bin/eslint" --max-warnings 0 . && "$bin/prettier" --check src e2e scripts ./*.js index.html)
(cd console && "$bin/eslint" --max-warnings 0 . && "$bin/prettier" --check src ./*.js index.html)
