/*
 * Copies a Lua value into a plain C++ tree, rebuilds it on the Lua stack, and sums a live table's
 * fields by the tree's keys. capture makes the tree that build and read walk, and its references
 * are slots in the registry, so all three must work on states sharing that registry. capture and
 * read leave the stack height as they found it, while build leaves one new value on top.
 */
#include "TableShape.h"

namespace codecsbench {

Shape capture(lua_State* L, int idx) {
    // Made absolute because the pushes below would shift what a relative index names.
    idx = codecs::absIndex(L, idx);
    Shape s;
    s.type = lua_type(L, idx);
    switch (s.type) {
        case LUA_TNUMBER:
            s.number = lua_tonumber(L, idx);
            break;
        case LUA_TBOOLEAN:
            s.boolean = lua_toboolean(L, idx) != 0;
            break;
        // Only real strings get here: lua_tolstring would turn a number key into a string in place
        // and confuse lua_next.
        case LUA_TSTRING: {
            size_t n;
            const char* p = lua_tolstring(L, idx, &n);
            s.text.assign(p, n);
            break;
        }
        case LUA_TTABLE:
            s.arraySize = static_cast<int>(lua_objlen(L, idx));
            lua_pushnil(L);
            while (lua_next(L, idx)) {
                Shape key = capture(L, -2);
                Shape value = capture(L, -1);
                // With arraySize 3, key 2 belongs to the array part, while key 5 or "x" adds to
                // hashSize.
                if (!(key.type == LUA_TNUMBER && key.number >= 1 && key.number <= s.arraySize))
                    ++s.hashSize;
                s.fields.emplace_back(std::move(key), std::move(value));
                lua_pop(L, 1);
            }
            if (lua_getmetatable(L, idx)) s.metaRef = luaL_ref(L, LUA_REGISTRYINDEX);
            break;
        default:
            lua_pushvalue(L, idx);
            s.ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    return s;
}

void build(lua_State* L, const Shape& s) {
    switch (s.type) {
        case LUA_TNUMBER:
            return lua_pushnumber(L, s.number);
        case LUA_TBOOLEAN:
            return lua_pushboolean(L, s.boolean);
        case LUA_TSTRING:
            return lua_pushlstring(L, s.text.data(), s.text.size());
        case LUA_TTABLE:
            lua_createtable(L, s.arraySize, s.hashSize);
            for (const auto& [key, value] : s.fields) {
                build(L, key);
                build(L, value);
                // The table lies under key and value, hence -3; the call pops both.
                lua_rawset(L, -3);
            }
            if (s.metaRef != LUA_NOREF) {
                lua_rawgeti(L, LUA_REGISTRYINDEX, s.metaRef);
                lua_setmetatable(L, -2);
            }
            return;
        case LUA_TNIL:
            return lua_pushnil(L);
        default:
            lua_rawgeti(L, LUA_REGISTRYINDEX, s.ref);
    }
}

double read(lua_State* L, int idx, const Shape& s) {
    idx = codecs::absIndex(L, idx);
    double sum = 0;
    for (const auto& [key, value] : s.fields) {
        build(L, key);
        lua_rawget(L, idx);
        // Goes by the type found now, not the captured one: {a = 2, b = "xyz", c = true} gives 2 +
        // 3 + 1 = 6.
        switch (lua_type(L, -1)) {
            case LUA_TNUMBER:
                sum += lua_tonumber(L, -1);
                break;
            case LUA_TBOOLEAN:
                sum += lua_toboolean(L, -1);
                break;
            case LUA_TSTRING: {
                size_t n;
                lua_tolstring(L, -1, &n);
                sum += static_cast<double>(n);
                break;
            }
            case LUA_TTABLE:
                sum += read(L, -1, value);
                break;
            default:
                break;
        }
        lua_pop(L, 1);
    }
    return sum;
}

}  // namespace codecsbench
