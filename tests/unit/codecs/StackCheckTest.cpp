// The debug-build check every codec function runs behind (codecs::pushFunction).
#include <gtest/gtest.h>

#include <stdexcept>

#include "codecs/LuaApi.h"

namespace {

int secondUpvalue(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(2));
    return 1;
}
// Two temporaries under the result: harmless, Lua drops them.
int fewTemporaries(lua_State* L) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnumber(L, 7);
    return 1;
}
// One value left per element: grows with the input.
int leakPerElement(lua_State* L) {
    const int n = static_cast<int>(lua_tonumber(L, 1));
    luaL_checkstack(L, n + 1, nullptr);
    for (int i = 0; i < n; ++i) lua_pushnumber(L, i);
    lua_pushnumber(L, 1);
    return 1;
}

struct Lua {
    Lua() : L(luaL_newstate()) {}
    ~Lua() { lua_close(L); }
    // Calls fn (pushed through pushFunction with `upvalues` values) with one number argument.
    double call(lua_CFunction fn, double arg, int upvalues = 0) {
        for (int i = 0; i < upvalues; ++i) lua_pushnumber(L, 10 + i);
        codecs::pushFunction(L, fn, upvalues);
        lua_pushnumber(L, arg);
        if (lua_pcall(L, 1, 1, 0) != 0) throw std::runtime_error(lua_tostring(L, -1));
        double r = lua_tonumber(L, -1);
        lua_settop(L, 0);
        return r;
    }
    lua_State* L;
};

TEST(CodecStackCheck, KeepsTheFunctionsOwnUpvaluesAndAllowsAFewTemporaries) {
    Lua lua;
    EXPECT_EQ(lua.call(&secondUpvalue, 0, 2), 11);
    EXPECT_EQ(lua.call(&fewTemporaries, 0), 7);
    EXPECT_EQ(lua.call(&leakPerElement, 5), 1);
}

#ifndef NDEBUG
int claimsTooMany(lua_State* L) {
    lua_settop(L, 0);
    lua_pushnil(L);
    return 2;
}

TEST(CodecStackCheckDeathTest, StopsAFunctionThatLeavesAValuePerElementOrOverclaims) {
    EXPECT_DEATH(Lua().call(&leakPerElement, 100), "left values on the stack");
    EXPECT_DEATH(Lua().call(&claimsTooMany, 0), "more results than it pushed");
}
#endif

}  // namespace
