#!/usr/bin/env bash
# Runs the demo end to end on loopback and prints an account of what happened:
# packs both versions, starts tavrin-devserver, runs the client twice (update, then nothing to
# update) through the login, chat and city screens, capturing each screen as a PNG into
# WORK_DIR/screens/runN/, stops the server. Usage: scripts/run-demo.sh [BUILD_DIR] [WORK_DIR]
# Exit status: 0 when both runs ended with status 0.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/default}"
work="${2:-$build/demo-run}"
client="$build/apps/client/tavrin-client"
server="$build/apps/devserver/tavrin-devserver"

"$root/scripts/pack-demo.sh" "$work/pack" "$build"
rm -rf "$work/client"
mkdir -p "$work/client"
cp -R "$work/pack/installed" "$work/client/data"

# A ports file left by an earlier run would name that run's ports.
rm -f "$work/ports"
"$server" --update-dir "$work/pack/server" --port-file "$work/ports" --quiet > "$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [[ -s "$work/ports" ]] && break; sleep 0.05; done
http_port="$(sed -n 's/^http=//p' "$work/ports")"
tcp_port="$(sed -n 's/^tcp=//p' "$work/ports")"
vendor_port="$(sed -n 's/^vendor=//p' "$work/ports")"

# The frames each screen is held for and captured at, in the order the screens come.
screens=(login chat city)
capture_at="300,900,1010"

# Exact game time, frames unpaced: the screens' scripted input counts frames and their waits on
# the network keep the wall clock, so the held frames pass at once and the pictures are the
# same as in real time. The frame budget only stops a run that hangs.
clock="--fixed-step --frames 200000"

run_client() {  # log, capture directory
    local log="$1" shots="$2" status=0
    # The client appends to its log file: a run's account is of that run alone.
    rm -rf "$shots" "$log"
    TAVRIN_DEMO_UPDATE_URL="http://127.0.0.1:$http_port/" \
    TAVRIN_DEMO_GAME_SERVER="127.0.0.1:$tcp_port" \
    TAVRIN_DEMO_CAPTURE_AT="$capture_at" \
        "$client" --data-dir "$work/client/data" --persistent-dir "$work/client/persistent" \
                  --cache-dir "$work/client/cache" $clock --quiet --log-file "$log" \
                  --fail-on-script-error --vendor-url "http://127.0.0.1:$vendor_port" --capture "$shots" \
                  --capture-at "$capture_at" || status=$?
    # frame-N.png becomes the name of the screen shown at frame N.
    local i=0 frame
    for frame in ${capture_at//,/ }; do
        if [[ -f "$shots/frame-$frame.png" ]]; then
            mv "$shots/frame-$frame.png" "$shots/${screens[$i]}.png"
        fi
        i=$((i + 1))
    done
    return "$status"
}

status1=0; run_client "$work/run1.log" "$work/screens/run1" || status1=$?
status2=0; run_client "$work/run2.log" "$work/screens/run2" || status2=$?
kill -INT "$server_pid"; wait "$server_pid" || true
trap - EXIT

account() { sed -n 's/^\[[IWE]\] \[demo\] /    /p' "$1"; }
bundles="$(ls "$work/pack/installed/StreamingAssets/data" | wc -l)"
changed="$(ls "$work/pack/server/data" | wc -l)"
echo
echo "Tavrin demo on loopback"
echo "  packed: installed package ($bundles bundle files) and an update of $changed changed bundle(s)"
echo "  dev server: http://127.0.0.1:$http_port/ and game server 127.0.0.1:$tcp_port"
echo "  run 1 (installed version, update available) ended with status $status1:"
account "$work/run1.log"
echo "  run 2 (already updated) ended with status $status2:"
account "$work/run2.log"
echo "  server: $(tail -1 "$work/server.log" | sed 's/^tavrin-devserver: //')"
echo "  screens (PNG, one per screen): $(cd "$work/screens" && ls */*.png | tr '\n' ' ')in $work/screens"
echo "  logs: $work/run1.log, $work/run2.log, $work/server.log"
[[ $status1 == 0 && $status2 == 0 ]]
