#!/usr/bin/env bash
# Packs both versions of the demo game into OUT_DIR:
#   OUT_DIR/installed   the package a player has installed (version 1)
#   OUT_DIR/server      the update-server directory (what changed in version 2)
#   OUT_DIR/v2          the full version-2 package (what the update server was made from)
# Usage: scripts/pack-demo.sh OUT_DIR [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: pack-demo.sh OUT_DIR [BUILD_DIR]}"
build="${2:-$root/build/default}"
pack="$build/apps/pack/tavrin-pack"
demo="$root/examples/demo"

rm -rf "$out"
mkdir -p "$out/src1" "$out/src2"
# Version 1 is the game tree; version 2 is the same tree with the update's files laid over it.
cp -R "$demo/game/." "$out/src1/"
cp -R "$demo/game/." "$out/src2/"
cp -R "$demo/update/." "$out/src2/"
for src in "$out/src1" "$out/src2"; do
    proto="$src/lua/app/net/proto"
    for p in "$proto"/*.proto; do
        protoc --proto_path="$proto" --descriptor_set_out="${p%.proto}.pb" "$p"
        rm "$p"
    done
done
"$pack" "$out/src1" --out "$out/installed" --quiet
"$pack" "$out/src2" --out "$out/v2" --update-from "$out/installed" --update-out "$out/server" --quiet
rm -rf "$out/src1" "$out/src2"
