#!/usr/bin/env bash
# The installed demo played in a window with the mouse, as a player would: under xvfb-run,
# scripts/play-demo.sh starts the game server and `tavrin-client --window`; xdotool pulls the
# login screen's server list down and clicks Log in with injected X events, and the chat
# screen must follow the game-server login; Return leaves the chat and then the city screen.
# Usage: window_play_test.sh SOURCE_DIR BUILD_DIR   (exit 77: xvfb-run or xdotool missing)
set -uo pipefail
src="$1"; build="$2"

if [[ "${3:-}" != --inside-display ]]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "SKIP: no $tool (Debian xvfb, xdotool)"; exit 77; }
    done
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    "$src/scripts/pack-demo.sh" "$work/pack" "$build" >/dev/null || { echo "packing failed"; exit 1; }
    # Installed where scripts/demo.sh puts it, under a home of the test's own.
    mkdir -p "$work/data/tavrin"
    cp -R "$work/pack/installed" "$work/data/tavrin/demo"
    XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" WORK="$work" \
        xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$src" "$build" --inside-display
    exit $?
fi

log="$WORK/play.log"
SDL_AUDIODRIVER=dummy "$src/scripts/play-demo.sh" "$build" --log-file "$log" --quiet \
    --fail-on-script-error --seconds 40 >"$WORK/play.out" 2>&1 &
play_pid=$!
trap 'kill "$play_pid" 2>/dev/null; wait "$play_pid" 2>/dev/null' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- play-demo.sh"; cat "$WORK/play.out"
    echo "--- client log"; cat "$log" 2>/dev/null
    exit 1
}
await() {  # fixed text, seconds
    local i
    for ((i = 0; i < $2 * 20; i++)); do
        grep -qF -- "$1" "$log" 2>/dev/null && return 0
        kill -0 "$play_pid" 2>/dev/null || break
        sleep 0.05
    done
    grep -qF -- "$1" "$log" 2>/dev/null || fail "no line: $1"
}

await "[demo] login screen waiting for the player" 15
window="$(xdotool search --sync --name '^Tavrin$' | head -1)"
[[ -n "$window" ]] || fail "no window named Tavrin"
# Window pixels count from the top-left: the first server row is at y 160-260, Log in at 580.
# The pull: press on the row, 30 moves of 10 pixels down a frame apart, hold, release.
moves=()
for ((y = 230; y <= 520; y += 10)); do moves+=(mousemove --window "$window" 640 "$y" sleep 0.04); done
xdotool mousemove --window "$window" 640 220 sleep 0.1 mousedown 1 sleep 0.2 "${moves[@]}" \
    sleep 0.5 mouseup 1
await "[demo] server list refreshed by a pull: 127.0.0.1:" 10
grep -q "refreshed by a pull: 127\.0\.0\.1:[0-9]* answers" "$log" ||
    fail "the pulled refresh found no game server"
xdotool mousemove --window "$window" 640 580 sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
await "game-server login done" 10
# The chat screen follows: it is up once it has talked over the game socket.
await "messages exchanged" 15
# Each screen stays up until the player presses Return: the chat, then the city.
await "[demo] chat screen waiting for the player" 20
xdotool key --window "$window" Return
await "[demo] city screen waiting for the player" 20
xdotool key --window "$window" Return
await "[demo] quitting with status" 10
grep -qF "stack traceback" "$log" && fail "script errors"
echo "window play: the mouse pulled the server list and logged in; Return left the chat and the city screens"
