#!/usr/bin/env bash
# Plays the installed demo (the package scripts/demo.sh installs) in a window with the mouse:
# starts tavrin-devserver's game server and vendor services on loopback, then
# `tavrin-client --window` against them; closing the window stops both.
# Usage: scripts/play-demo.sh [BUILD_DIR] [CLIENT_OPTION...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/default"
if [[ $# -gt 0 && "$1" != -* ]]; then build="$1"; shift; fi
client="$build/apps/client/tavrin-client"
server="$build/apps/devserver/tavrin-devserver"
installed="${XDG_DATA_HOME:-$HOME/.local/share}/tavrin/demo"

for p in "$client" "$server"; do
    [[ -x "$p" ]] || { echo "play-demo.sh: no $p: run scripts/demo.sh first" >&2; exit 2; }
done
[[ -d "$installed" ]] || { echo "play-demo.sh: no demo installed in $installed: run scripts/demo.sh first" >&2; exit 2; }

work="$(mktemp -d)"
server_pid="" client_pid=""
stop() {
    [[ -n "$client_pid" ]] && kill "$client_pid" 2>/dev/null
    [[ -n "$server_pid" ]] && kill -INT "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

"$server" --port-file "$work/ports" --quiet >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do [[ -s "$work/ports" ]] && break; sleep 0.05; done
tcp_port="$(sed -n 's/^tcp=//p' "$work/ports")"
vendor_port="$(sed -n 's/^vendor=//p' "$work/ports")"
[[ -n "$tcp_port" && -n "$vendor_port" ]] || { echo "play-demo.sh: the dev server did not start" >&2; exit 1; }

echo "game server on 127.0.0.1:$tcp_port; in the window, pull the server list down to refresh it,"
echo "then click Log in"
TAVRIN_DEMO_GAME_SERVER="127.0.0.1:$tcp_port" "$client" --window \
    --vendor-url "http://127.0.0.1:$vendor_port" "$@" &
client_pid=$!
status=0
wait "$client_pid" || status=$?
client_pid=""
exit "$status"
