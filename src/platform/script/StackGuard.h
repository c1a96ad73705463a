// Debug-build check that a binding leaves the Lua stack as it found it (plus its results).
#pragma once

#include <cassert>

#include "platform/script/LuaApi.h"

namespace script {

#ifndef NDEBUG
class StackGuard {
public:
    explicit StackGuard(lua_State* L, int delta = 0) : L_(L), expected_(lua_gettop(L) + delta) {}
    ~StackGuard() { assert(lua_gettop(L_) == expected_ && "Lua stack left unbalanced"); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* L_;
    int expected_;
};
#else
class StackGuard {
public:
    explicit StackGuard(lua_State*, int = 0) {}
};
#endif

}  // namespace script
