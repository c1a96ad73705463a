// The Lua C interface as the codecs use it (the 5.1 API, shared by both supported VMs).
#pragma once

#include <cassert>

#include <lua.hpp>

namespace codecs {

// Absolute stack index of `idx`.
inline int absIndex(lua_State* L, int idx) {
    return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
}

#ifndef NDEBUG
// Debug builds run every codec function through this entry, which checks the function's stack
// discipline on each return: the `n` results it reports are on the stack, and what it leaves
// below them beyond its arguments stays within the LUA_MINSTACK slots Lua guarantees a C
// function. A few temporaries left under the results are harmless (Lua drops them); a push
// without its pop per field or element grows with the message, and overflows on large ones.
// The function itself is the closure's last upvalue, after its own `Upvalues`, so
// lua_upvalueindex(1..Upvalues) still reach its own.
template <int Upvalues>
int checkedEntry(lua_State* L) {
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(Upvalues + 1)));
    const int top = lua_gettop(L);
    const int n = fn(L);
    assert(n >= 0 && lua_gettop(L) >= n && "codec function returned more results than it pushed");
    assert(lua_gettop(L) - n - top <= LUA_MINSTACK && "codec function left values on the stack");
    return n;
}
#endif

// lua_pushcclosure for the codec modules' functions: the closure of `fn` with the `upvalues`
// values on top of the stack, checked in debug builds (checkedEntry).
inline void pushFunction(lua_State* L, lua_CFunction fn, int upvalues = 0) {
#ifndef NDEBUG
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    switch (upvalues) {
        case 0:
            return lua_pushcclosure(L, &checkedEntry<0>, 1);
        case 1:
            return lua_pushcclosure(L, &checkedEntry<1>, 2);
        case 2:
            return lua_pushcclosure(L, &checkedEntry<2>, 3);
        case 3:
            return lua_pushcclosure(L, &checkedEntry<3>, 4);
        case 4:
            return lua_pushcclosure(L, &checkedEntry<4>, 5);
        default:
            assert(!"pushFunction: add a checkedEntry for this many upvalues");
    }
#endif
    lua_pushcclosure(L, fn, upvalues);
}

}  // namespace codecs
