#!/usr/bin/env bash
# Lints and checks the formatting of the front end and the remote console
# (with the tools pinned in frontend/package.json) and the formatting of the
# C++ code (clang-format, by .clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/frontend/node_modules/.bin"

(cd frontend && "$bin/eslint" --max-warnings 0 . && "$bin/prettier" --check src e2e scripts ./*.js index.html)
(cd console && "$bin/eslint" --max-warnings 0 . && "$bin/prettier" --check src ./*.js index.html)

git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
