#!/usr/bin/env bash
# Kills the client at random moments of the demo's hot update (SIGKILL) and checks what the
# next offline start runs: wholly the installed version (v1 scripts, installed content) or
# wholly the update (v2 scripts, updated content), never a mix; then that the next online run
# completes the update.
# Usage: scripts/update-kill-harness.sh [KILLS] [BUILD_DIR] [SEED]
# Exit status 0 when no run was mixed and every completing run ended on the update.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kills="${1:-100}"
build="${2:-$root/build/default}"
RANDOM="${3:-26}"
client="$build/apps/client/tavrin-client"
server="$build/apps/devserver/tavrin-devserver"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

"$root/scripts/pack-demo.sh" "$work/pack" "$build" || { echo "packing failed"; exit 1; }
"$server" --update-dir "$work/pack/server" --port-file "$work/ports" --quiet > "$work/server.log" 2>&1 &
for _ in $(seq 100); do [[ -s "$work/ports" ]] && break; sleep 0.05; done
url="http://127.0.0.1:$(sed -n 's/^http=//p' "$work/ports")/"

run() {  # log, online (1/0), extra client arguments...
    local log="$1" online="$2"; shift 2
    rm -f "$log"  # the client appends to its log file
    local env=(TAVRIN_DEMO_UPDATE_URL=)
    [[ $online == 1 ]] && env=(TAVRIN_DEMO_UPDATE_URL="$url")
    env "${env[@]}" "$client" --data-dir "$work/c/data" --persistent-dir "$work/c/persistent" \
        --cache-dir "$work/c/cache" --quiet --log-file "$log" "$@"
}
# The same in the background as the client's own process (`$!` is the client), online.
run_bg() { rm -f "$1"; exec env TAVRIN_DEMO_UPDATE_URL="$url" "$client" --data-dir "$work/c/data" \
    --persistent-dir "$work/c/persistent" --cache-dir "$work/c/cache" --quiet --log-file "$1" \
    --realtime --seconds 20; }
fresh() { rm -rf "$work/c"; mkdir -p "$work/c"; cp -R "$work/pack/installed" "$work/c/data"; }
# "old", "new" or "mixed (...)" from an offline run's log.
state() {
    local s=1 c=1
    grep -qF "main script v2 (from the update) running" "$1" && s=2
    grep -qF "(updated content)" "$1" && c=2
    if [[ $s == 1 && $c == 1 ]]; then echo old
    elif [[ $s == 2 && $c == 2 ]]; then echo new
    else echo "mixed (scripts v$s, content v$c)"; fi
}

# How long an uninterrupted update takes until its file list is saved (its commit point), to
# spread the kills over the whole update and a little after it.
fresh
start=$(date +%s%N)
run_bg "$work/full.log" >/dev/null &
pid=$!
commit_ms=""
while kill -0 "$pid" 2>/dev/null; do
    if [[ -z "$commit_ms" ]] && compgen -G "$work/c/data/*/update/datalist.bytes" >/dev/null; then
        commit_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    fi
    sleep 0.002
done
wait "$pid"
grep -qF "update to version" "$work/full.log" || { echo "the uninterrupted update failed"; exit 1; }
full_ms=$(( ${commit_ms:-500} * 5 / 4 ))

old=0 new=0 mixed=0 incomplete=0
for i in $(seq "$kills"); do
    fresh
    delay_ms=$(( RANDOM % (full_ms + 1) ))
    run_bg "$work/killed.log" >/dev/null &
    pid=$!
    sleep "$(printf '0.%03d' "$delay_ms")" 2>/dev/null || sleep "$((delay_ms / 1000))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    run "$work/offline.log" 0 --realtime --seconds 10 >/dev/null
    s="$(state "$work/offline.log")"
    case "$s" in
        old) old=$((old + 1)) ;;
        new) new=$((new + 1)) ;;
        *) mixed=$((mixed + 1)); echo "kill $i after ${delay_ms} ms: $s"; [[ -n "${KEEP:-}" ]] && cp "$work/offline.log" "$KEEP/mixed-$i.log" && cp "$work/killed.log" "$KEEP/killed-$i.log" ;;
    esac
    run "$work/online.log" 1 --realtime --seconds 20 >/dev/null
    run "$work/after.log" 0 --realtime --seconds 10 >/dev/null
    if [[ "$(state "$work/after.log")" != new ]]; then
        incomplete=$((incomplete + 1)); echo "kill $i after ${delay_ms} ms: the next online run did not complete the update"
        [[ -n "${KEEP:-}" ]] && cp "$work/online.log" "$KEEP/online-$i.log" && cp "$work/after.log" "$KEEP/after-$i.log"
    fi
done
echo "update kill harness: $kills kills within ${full_ms} ms (the update commits after ${commit_ms} ms): $old wholly installed," \
     "$new wholly updated, $mixed mixed; $incomplete not completed by the next online run"
[[ $mixed == 0 && $incomplete == 0 ]]
