// Opening functions of the message-codec Lua modules and a helper that installs them all.
#pragma once

#include "codecs/LuaApi.h"

extern "C" {
int luaopen_pb(lua_State* L);
int luaopen_pb_slice(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_io(lua_State* L);
int luaopen_sproto_core(lua_State* L);
int luaopen_protobuf_c(lua_State* L);
}

namespace codecs {

// Registers every codec module in package.preload (pb and its sub-modules first), then opens
// them in start-up order, storing each module table in package.loaded. Leaves the stack as
// it found it.
void openAll(lua_State* L);

}  // namespace codecs
