// The Lua C interface as the codecs use it (the 5.1 API, shared by both supported VMs).
#pragma once

#include <lua.hpp>

namespace codecs {

// Absolute stack index of `idx`.
inline int absIndex(lua_State* L, int idx) {
    return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
}

}  // namespace codecs
