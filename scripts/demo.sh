#!/usr/bin/env bash
# The main job: builds everything, packs both versions of the demo game, serves the update and
# a game server on loopback, runs the client through the hot update and a play session, and
# prints an account. Also installs the demo package where `tavrin-client` looks by default.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" default
build="$root/build/default"
"$root/scripts/run-demo.sh" "$build" "$build/demo-run"

install_dir="${XDG_DATA_HOME:-$HOME/.local/share}/tavrin/demo"
rm -rf "$install_dir"
mkdir -p "$(dirname "$install_dir")"
cp -R "$build/demo-run/pack/installed" "$install_dir"
echo "  installed the demo package in $install_dir: run $build/apps/client/tavrin-client to play it offline"
echo "  play it in a window with the mouse, against a local game server: $root/scripts/play-demo.sh"
