#!/usr/bin/env bash
# Builds the default preset and runs every test under CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" default
cd "$root"
ctest --preset default "$@"
