// The wire reader (`pb.slice`) and writer (`pb.buffer`) objects shared by the pb modules.
#pragma once

#include <cstddef>

#include "codecs/PbState.h"

namespace codecs::pb {

constexpr const char* kBufferMeta = "tavrin.pb.Buffer";
constexpr const char* kSliceMeta = "tavrin.pb.Slice";

struct PbBuffer {
    Sink sink;
};

struct SliceView {
    const char* start;
    const char* pos;
    const char* end;
};

// A reader over a Lua string (kept alive in the userdata's environment); views[level - 1] is
// the current view, entered views sit above the outer ones.
struct PbSlice {
    SliceView* views;
    int level;
    int cap;
};

// The userdata at `idx` when it has the metatable registered as `meta`, else nullptr.
void* testUdata(lua_State* L, int idx, const char* meta);
// Bytes of a string, buffer or slice (the unread part of its current view) at `idx`.
bool toBytes(lua_State* L, int idx, const char** p, size_t* n);
// Lua-style [i, j] range (1-based, negatives from the end) of a sequence of `len` bytes.
void rangeArgs(lua_State* L, int iIdx, size_t len, size_t* from, size_t* to);
// Pushes `n` bytes as space-separated upper-case hexadecimal pairs.
void pushHex(lua_State* L, const char* p, size_t n);
// Pushes the bytes spelled by the hexadecimal digits of the string at `idx` (others ignored).
void pushFromHex(lua_State* L, int idx);

}  // namespace codecs::pb

extern "C" {
int luaopen_pb_slice(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_io(lua_State* L);
}
