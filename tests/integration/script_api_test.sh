#!/usr/bin/env bash
# The script API reference from tavrin-client --dump-api, through the installed programs:
#   1. cmake --install puts the programs and the start-up scripts under a prefix; the installed
#      tavrin-pack finds its start-up scripts there and the installed client dumps the API
#      and docs/script-api.md is exactly what it writes
#   2. luacheck with the generated .luacheckrc finds nothing in the demo game and the screen
#      example
#   3. ... and exactly the one misspelt member of a fixture
#   4. tavrin-pack refuses a tree without UpdateEnter.lua and start-up scripts that are not
#      there (exit 2, saying why), and warns about update directories of earlier runs
# Usage: script_api_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src="$1"; build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
for p in tavrin-client tavrin-pack tavrin-devserver; do
    [ -x "$work/prefix/bin/$p" ] || fail "no $p in the prefix"
done
[ -f "$work/prefix/share/tavrin/lua/tavrin.lua" ] || fail "no start-up scripts in the prefix"

# The installed tavrin-pack, without --runtime-lua, takes the prefix's start-up scripts.
mkdir -p "$work/game/lua"
echo 'return { FirstInit = function() Engine.Quit(0) end }' >"$work/game/lua/UpdateEnter.lua"
"$work/prefix/bin/tavrin-pack" "$work/game" --out "$work/pkg" --quiet || fail "installed tavrin-pack"
"$work/prefix/bin/tavrin-client" --data-dir "$work/pkg" --persistent-dir "$work/p" \
    --cache-dir "$work/c" --fixed-step --frames 5 --quiet || fail "the installed package does not run"

"$work/prefix/bin/tavrin-client" --dump-api "$work/api" || fail "--dump-api"
for f in tavrin-api.lua .luacheckrc script-api.md; do
    [ -s "$work/api/$f" ] || fail "--dump-api wrote no $f"
done
# The committed reference is the dump itself, so it cannot fall behind the registrations.
diff -u "$src/docs/script-api.md" "$work/api/script-api.md" >"$work/api.diff" ||
    fail "docs/script-api.md differs from --dump-api (regenerate it): $(head -20 "$work/api.diff")"

lint() { luacheck --config "$work/api/.luacheckrc" --formatter plain --no-color "$@"; }
demo="$(cd "$src/examples/demo" && lint . 2>&1)" || fail "luacheck over the demo: $demo"
[ -z "$demo" ] || fail "luacheck over the demo reports: $demo"
screens="$(cd "$src/examples/screens" && lint . 2>&1)" || fail "luacheck over the screen example: $screens"
[ -z "$screens" ] || fail "luacheck over the screen example reports: $screens"

out="$(lint "$src/tests/integration/lint/misspelt.lua" 2>&1)"
lines="$(printf '%s\n' "$out" | grep -c .)"
[ "$lines" = 1 ] || fail "expected one warning for the fixture, got: $out"
printf '%s\n' "$out" | grep -q "TcpConect" || fail "the warning is not about TcpConect: $out"

pack="$work/prefix/bin/tavrin-pack"
mkdir -p "$work/bad/lua" "$work/empty"
msg="$("$pack" "$work/bad" --out "$work/o1" 2>&1)"; st=$?
[ "$st" = 2 ] || fail "a tree without UpdateEnter.lua: status $st"
printf '%s' "$msg" | grep -q "UpdateEnter.lua" || fail "no word of UpdateEnter.lua: $msg"
msg="$("$pack" "$work/game" --out "$work/o2" --runtime-lua "$work/empty" 2>&1)"; st=$?
[ "$st" = 2 ] || fail "an empty runtime-script directory: status $st"
printf '%s' "$msg" | grep -q "start-up scripts" || fail "no word of the start-up scripts: $msg"
mkdir -p "$work/pkg/qorv_game/update"
msg="$("$pack" "$work/game" --out "$work/pkg" 2>&1)" || fail "repacking over an old package"
printf '%s' "$msg" | grep -q "warning: $work/pkg/qorv_game/update holds hot updates" ||
    fail "no warning about the old update directory: $msg"

[ "$failures" = 0 ] && echo "script API: all checks passed"
exit $((failures > 0))
