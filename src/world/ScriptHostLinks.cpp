/*
 * Finds the lent host and measures its Lua heap.
 */
#include "world/ScriptHostLinks.h"

#include "platform/engine/Engine.h"

namespace world {

ScriptHostLinks* ScriptHostLinks::of(engine::Engine& engine) {
    return engine.service<ScriptHostLinks>();
}

std::size_t ScriptHostLinks::ScriptHeapBytes() const {
    lua_State* L = State();
    if (!L) return 0;
    // Whole kilobytes plus remaining bytes: 3 and 100 give 3172.
    return std::size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + std::size_t(lua_gc(L, LUA_GCCOUNTB, 0));
}

}  // namespace world
