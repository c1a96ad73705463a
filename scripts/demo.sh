#!/usr/bin/env bash
# The main job: builds everything and runs the engine smoke program end to end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" default
"$root/build/default/apps/smoke/tavrin-smoke"
