#!/usr/bin/env bash
# End-to-end hot update and play session on loopback, through the real programs:
#   1. installed version + update server: downloads verified, updated script runs, the login
#      screen logs in through the SDK's desktop side and the game server, the chat screen's
#      drags leave the expected rows in view and the list centres one, a voice message goes
#      through the voice-chat stand-in, the city's gestures, trigger zone, animations, head-up
#      texts, bloom and screenshot share work, and every screen is captured as a PNG showing
#      what it should
#   2. the same client again: nothing to download
#   3. a fresh install against a server holding a corrupted bundle: MD5 mismatch reported,
#      nothing kept, the installed version runs
#   4. a fresh install with the server stopped: reported, the installed version runs
#   5. a fresh install with a script server holding an edited script: the edit runs
# Usage: demo_flow_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src="$1"; build="$2"
client="$build/apps/client/tavrin-client"
server="$build/apps/devserver/tavrin-devserver"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_line() {  # log, fixed text
    grep -qF -- "$2" "$1" || fail "$(basename "$1") lacks: $2"
}
reject_line() {
    ! grep -qF -- "$2" "$1" || fail "$(basename "$1") should not contain: $2"
}

"$src/scripts/pack-demo.sh" "$work/pack" "$build" || { echo "packing failed"; exit 1; }
changed="$(ls "$work/pack/server/data" | wc -l)"

start_server() {  # update dir
    rm -f "$work/ports"
    "$server" --update-dir "$1" --port-file "$work/ports" --quiet > "$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 200); do [[ -s "$work/ports" ]] && break; sleep 0.05; done
    http_port="$(sed -n 's/^http=//p' "$work/ports")"
    tcp_port="$(sed -n 's/^tcp=//p' "$work/ports")"
    vendor_port="$(sed -n 's/^vendor=//p' "$work/ports")"
}
stop_server() { kill -INT "$server_pid"; wait "$server_pid" 2>/dev/null; }

fresh_install() {  # name
    rm -rf "$work/$1"
    mkdir -p "$work/$1"
    cp -R "$work/pack/installed" "$work/$1/data"
}
# Runs 2 and 3 play every screen in exact game time, unpaced (as scripts/demo.sh does): frames
# pass at once. Run 1 records its voice message from the microphone in real time, so it keeps
# the real-time clock, as the others do.
clock=(--realtime --seconds 60)
run_client() {  # install name, log name, client options...; prints the exit status
    local status=0 install="$1" log="$2"
    shift 2
    TAVRIN_DEMO_UPDATE_URL="http://127.0.0.1:$http_port/" \
    TAVRIN_DEMO_GAME_SERVER="127.0.0.1:$tcp_port" \
        timeout 120 "$client" --data-dir "$work/$install/data" --persistent-dir "$work/$install/persistent" \
            --cache-dir "$work/$install/cache" "${clock[@]}" --quiet --log-file "$work/$log" \
            --fail-on-script-error "$@" || status=$?
    echo "$status"
}
is_png() { [[ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]]; }

start_server "$work/pack/server"
fresh_install a
# What the microphone hears in run 1: the demo's voice message, spoken.
espeak-ng -v en-us -s 120 -w "$work/voice.wav" "$(cat "$src/examples/demo/voice/message.txt")" ||
    fail "espeak-ng could not speak the voice message"
voice=(--microphone "$work/voice.wav" --speech-vocabulary "$src/examples/demo/voice/words.txt")
# The screens are held until their capture frames (login, chat, then the city).
export TAVRIN_DEMO_CAPTURE_AT=300,900,1010
[[ "$(run_client a run1.log --vendor-url "http://127.0.0.1:$vendor_port" --capture "$work/shots" \
    --capture-at "$TAVRIN_DEMO_CAPTURE_AT" "${voice[@]}")" == 0 ]] || fail "run 1 exit status"
unset TAVRIN_DEMO_CAPTURE_AT
expect_line "$work/run1.log" "to download"
expect_line "$work/run1.log" "update to version 1.0.1 complete: $changed file(s) downloaded and verified"
[[ "$(grep -c '\[demo\] verified ' "$work/run1.log")" == "$changed" ]] || fail "run 1 verified count"
expect_line "$work/run1.log" "[demo] main script v2 (from the update) running"
expect_line "$work/run1.log" "[demo] login answered: code 0"
expect_line "$work/run1.log" "[demo] 3 messages exchanged"
expect_line "$work/run1.log" "[demo] SDK login answered: code 0, account player"
expect_line "$work/run1.log" "[demo] server list refreshed by a pull: 127.0.0.1:$tcp_port answers"
expect_line "$work/run1.log" "[demo] screen login: SDK account player, 1 server(s) answering, game-server login done, captured at frame 300"
for frame in 300 900; do
    is_png "$work/shots/frame-$frame.png" || fail "no PNG of the screen at frame $frame"
done
# --- The chat screen and what the login and chat captures show.
# History of 3000, the 3 sent and the voice message; rows are 100 pixels, the clip 500: up 1000
# then down 260 ends between rows 9 and 10, and the list centres row 9 when the drag ends.
expect_line "$work/run1.log" "[demo] message 3 received: player: see you there"
expect_line "$work/run1.log" "[demo] voice message recorded (2 s), uploaded, played and recognised: hello world"
expect_line "$work/run1.log" "[demo] chat list of 3004 messages: the drags left rows 7-11 in view, row 9 centred"
grep -qE "\[demo\] chat list .*\(the drag ended [1-9][0-9]* pixels from row 9's middle, 0 after centring\)" \
    "$work/run1.log" || fail "run1.log: the list did not centre row 9 when the drag ended"
expect_line "$work/run1.log" "[demo] screen chat: 3004 messages, rows 7-11 in view, row 9 centred, 3 sent and 3 received over the game socket, a voice message: hello world, captured at frame 900"
expect_line "$work/run1.log" "[demo] the newest row, 3003, shows: player: (voice) hello world"
grep -qF "Tolvina语音播放成功" "$work/run1.log" || fail "run1.log: the voice message was not played"
check_capture() {  # picture, checks... (tavrin-capture-check names each one that fails)
    "$build/tests/integration/tavrin-capture-check" "$@" || fail "$(basename "$1") does not show what it should"
}
# Login: the title; the first server row painted as answering (0.2, 0.7, 0.3), the second as
# it was (one game server); the account bar painted for the SDK account (0.2, 0.5, 0.8); the
# Log in button.
check_capture "$work/shots/frame-300.png" 770,70=e6991a~1 770,170=33b34d~1 770,300=595966~1 \
    770,495=3380cc~1 550,595=d97326~1 100,100=000000
# Chat: the list's clip (600x500 in the middle) as the golden shows it: rows 7-11 with their
# texts, row 9 centred at full size and the others smaller with their distance, so row 9 reaches
# further left than row 7. Real time leaves the resting place a few last bits apart between
# runs, which moves some edge pixels by a level or two, no more. After a deliberate change of
# the chat screen, look at a capture and cut the new golden from it:
#   tavrin-capture-check --cut frame-900.png 340,110,600,500 tests/integration/golden/chat-list.png
check_capture "$work/shots/frame-900.png" "340,110,600,500=$src/tests/integration/golden/chat-list.png~2" \
    352,360=404d73 352,160=000000
expect_line "$work/run1.log" "[demo] welcome text: Welcome to the Tavrin demo (updated content)."
expect_line "$work/run1.log" "[demo] loaded UI/LoginPanel.prefab asynchronously with its dependency"

# --- the city screen (run 1, in real time: the walk, the flight and the animations take as
# many frames as the frame times give; run 2 below checks them in exact game time) ---
expect_line "$work/run1.log" "[demo] city camera: 10 drag and 6 pinch events moved it from (-4.0, 9.0, -9.5) to (-1.0, 7.2, -8.5), pitch 42.9 -> 39.0 degrees"
expect_line "$work/run1.log" "[demo] trigger zone GateZone: Wolf entered"
grep -qE '\[demo\] wolf animations: mv_tar21 while walking .*, atk01 for the cast \(.*the weapon attach point stayed 0\.000 from it\)' \
    "$work/run1.log" || fail "run1.log: the wolf's animations or attach points"
grep -qE '\[demo\] screen city: camera dragged 10 and pinched 6 times, Wolf entered the trigger zone, head-up names Wolf and Bear on screen, [1-3] damage numbers up, fireball flew [0-9]+ steps, screenshot share code 1, captured at frame 1010$' \
    "$work/run1.log" || fail "run1.log: the city screen's line"
# The desktop share side posted the screenshot (its size) to the vendor services' share log.
shares="$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
    "http://127.0.0.1:$vendor_port/vendor/share")"
python3 -c 'import json, sys
s = json.loads(sys.argv[1])
ok = len(s) == 1 and s[0]["platform"] == "22" and int(s[0]["imageSize"]) > 1000 and s[0]["result"] == "1"
sys.exit(0 if ok else 1)' "$shares" || fail "share log: $shares"
is_png "$work/shots/frame-1010.png" || fail "no PNG of the city at frame 1010"
python3 "$src/tests/integration/city_capture_check.py" "$work/shots/frame-1010.png" ||
    fail "the city capture lacks its bloom or head-up texts"
# --- end of the city screen (run 1) ---

clock=(--fixed-step --frames 200000)
[[ "$(run_client a run2.log --vendor-url "http://127.0.0.1:$vendor_port")" == 0 ]] || fail "run 2 exit status"
clock=(--realtime --seconds 60)
# --- the city screen in exact game time (run 2, no captures: the last numbers follow at once) ---
expect_line "$work/run2.log" "[demo] wolf animations: mv_tar21 while walking (its head bone bobbed 0.14), atk01 for the cast (its weapon bone moved 0.81, the weapon attach point stayed 0.000 from it)"
expect_line "$work/run2.log" "[demo] fireball: 18 steps along its curve, up to height 2.7, hit Bear"
expect_line "$work/run2.log" "[demo] screen city: camera dragged 10 and pinched 6 times, Wolf entered the trigger zone, head-up names Wolf and Bear on screen, 3 damage numbers up, fireball flew 18 steps, screenshot share code 1, not captured"
# --- end of the city screen ---
expect_line "$work/run2.log" "0 to download"
expect_line "$work/run2.log" "nothing to download: already at version 1.0.1"
reject_line "$work/run2.log" "[demo] downloading"
expect_line "$work/run2.log" "[demo] main script v2 (from the update) running"
stop_server

# A server whose copy of one changed bundle is corrupted: its MD5 no longer matches the list.
cp -R "$work/pack/server" "$work/bad-server"
victim="$(ls "$work/bad-server/data" | head -1)"
printf 'corrupted' >> "$work/bad-server/data/$victim"
start_server "$work/bad-server"
fresh_install b
clock=(--fixed-step --frames 200000)
[[ "$(run_client b run3.log)" == 0 ]] || fail "run 3 exit status"
clock=(--realtime --seconds 60)
expect_line "$work/run3.log" "download of $victim failed: md5_verify_fail (code -2)"
expect_line "$work/run3.log" "update not applied"
expect_line "$work/run3.log" "[demo] main script v1 (installed) running"
expect_line "$work/run3.log" "Welcome to the Tavrin demo (installed content)."
# Without vendor services the SDK login goes unanswered and the game-server login still runs.
expect_line "$work/run3.log" "[demo] SDK login not answered"
expect_line "$work/run3.log" "[demo] login answered: code 0"
[[ ! -e "$work/b/persistent/qorv_game/update/data/$victim" ]] || fail "corrupted bundle was saved"
stop_server

fresh_install c
[[ "$(run_client c run4.log)" == 0 ]] || fail "run 4 exit status"
expect_line "$work/run4.log" "update server unreachable"
expect_line "$work/run4.log" "[demo] not logged in to the game server: no city"
expect_line "$work/run4.log" "[demo] main script v1 (installed) running"

# The development loop: a script server holding an edited script wins over the bundles.
mkdir -p "$work/live"
cp -R "$src/examples/demo/game/lua/." "$work/live/"
sed -i 's/main script v1 (installed) running/main script edited on the script server running/' \
    "$work/live/App/Main.lua"
rm -f "$work/ports"
"$server" --script-dir "$work/live" --no-game --port-file "$work/ports" --quiet > "$work/live.log" 2>&1 &
live_pid=$!
for _ in $(seq 200); do [[ -s "$work/ports" ]] && break; sleep 0.05; done
live_port="$(sed -n 's/^http=//p' "$work/ports")"
fresh_install d
status=0
TAVRIN_DEMO_SCRIPT_URL="http://127.0.0.1:$live_port/lua/" \
    timeout 120 "$client" --data-dir "$work/d/data" --persistent-dir "$work/d/persistent" \
        --cache-dir "$work/d/cache" --realtime --seconds 60 --quiet --log-file "$work/run5.log" ||
    status=$?
kill -INT "$live_pid"; wait "$live_pid" 2>/dev/null
[[ "$status" == 0 ]] || fail "run 5 exit status"
expect_line "$work/run5.log" "[demo] main script edited on the script server running"

if ((failures)); then
    for f in "$work"/run*.log; do echo "--- $(basename "$f")"; cat "$f"; done
    exit 1
fi
echo "demo flow: all five runs behaved"
