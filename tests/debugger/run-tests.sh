#!/usr/bin/env bash
# Installs the locked npm packages into the build directory (once per lock file) and runs the
# debugger and console tests with Node's test runner.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$1"
mkdir -p "$work"
if ! cmp -s "$src/package-lock.json" "$work/package-lock.json" || [[ ! -d "$work/node_modules" ]]; then
    cp "$src/package.json" "$src/package-lock.json" "$work/"
    (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
export NODE_PATH="$work/node_modules"
cd "$src"
exec node --test debugger.test.js console.test.js
