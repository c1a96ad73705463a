// Util2's conversions of script tables into native arrays and maps.
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "util/Util2.h"

namespace util {

namespace {

enum class Kind { Number, Text, Boolean, Table, Other };

Kind kindAt(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER:
            return Kind::Number;
        case LUA_TSTRING:
            return Kind::Text;
        case LUA_TBOOLEAN:
            return Kind::Boolean;
        case LUA_TTABLE:
            return Kind::Table;
        default:
            return Kind::Other;
    }
}

int absolute(lua_State* L, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

// Calls `read(i)` with element i (1..n) pushed, popping it after; mixed kinds throw.
template <class F>
void eachElement(lua_State* L, int table, int n, Kind kind, F&& read) {
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, table, i);
        if (kindAt(L, -1) != kind) {
            lua_pop(L, 1);
            throw std::runtime_error("Util2.ReadLuaTab: element " + std::to_string(i) +
                                     " is not of the first element's kind");
        }
        try {
            read(i);
        } catch (...) {
            lua_pop(L, 1);
            throw;
        }
        lua_pop(L, 1);
    }
}

std::string valueText(lua_State* L, int index) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s: %p", luaL_typename(L, index),
                  lua_topointer(L, index));
    return buffer;
}

// A number as ReadLuaData keeps it: a float when it has a fraction, else the integer part.
LuaDataValue numberValue(double x) {
    const double whole = std::trunc(x);
    if (x > whole) return static_cast<float>(x);
    if (whole >= static_cast<double>(std::numeric_limits<int>::min()) &&
        whole <= static_cast<double>(std::numeric_limits<int>::max()))
        return static_cast<int>(whole);  // -1.5 gives -1: stored tables rely on this
    return x;                            // outside 32 bits (or NaN): no defined integer conversion
}

}  // namespace

LuaArray Util2::ReadLuaTab(lua_State* L, int index, engine::Log& log) {
    const int table = absolute(L, index);
    if (!lua_istable(L, table)) throw std::runtime_error("Util2.ReadLuaTab: not a table");
    const int n = static_cast<int>(lua_objlen(L, table));
    if (n == 0) return std::vector<std::string>{};
    lua_rawgeti(L, table, 1);
    const Kind kind = kindAt(L, -1);
    const std::string kindName = luaL_typename(L, -1);
    lua_pop(L, 1);
    switch (kind) {
        case Kind::Number: {
            std::vector<float> out(static_cast<std::size_t>(n));
            eachElement(L, table, n, kind,
                        [&](int i) { out[i - 1] = static_cast<float>(lua_tonumber(L, -1)); });
            return out;
        }
        case Kind::Text: {
            std::vector<std::string> out;
            out.reserve(static_cast<std::size_t>(n));
            eachElement(L, table, n, kind, [&](int) {
                std::size_t len = 0;
                const char* s = lua_tolstring(L, -1, &len);
                out.emplace_back(s, len);
            });
            return out;
        }
        case Kind::Boolean: {
            std::vector<bool> out;
            eachElement(L, table, n, kind, [&](int) { out.push_back(lua_toboolean(L, -1) != 0); });
            return out;
        }
        case Kind::Table: {
            std::vector<std::vector<float>> out;
            eachElement(L, table, n, kind, [&](int i) {
                LuaArray inner = ReadLuaTab(L, -1, log);
                auto* numbers = std::get_if<std::vector<float>>(&inner);
                if (!numbers)
                    throw std::runtime_error("Util2.ReadLuaTab: element " + std::to_string(i) +
                                             " is not an array of numbers");
                out.push_back(std::move(*numbers));
            });
            return out;
        }
        case Kind::Other:
            break;
    }
    log.error("未处理的表类型 = " + kindName);
    return std::string("ERROR");
}

LuaDataMap Util2::ReadLuaData(lua_State* L, int index, engine::Log& log) {
    const int table = absolute(L, index);
    if (!lua_istable(L, table)) throw std::runtime_error("Util2.ReadLuaData: not a table");
    LuaDataMap out;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // A copy of the key: lua_tolstring on the key itself would upset lua_next.
        if (lua_type(L, -2) != LUA_TSTRING) {
            lua_pop(L, 2);
            throw std::runtime_error("Util2.ReadLuaData: a key is not text");
        }
        lua_pushvalue(L, -2);
        std::string key = lua_tostring(L, -1);
        lua_pop(L, 1);
        switch (kindAt(L, -1)) {
            case Kind::Number:
                out[key] = numberValue(lua_tonumber(L, -1));
                break;
            case Kind::Boolean:
                out[key] = lua_toboolean(L, -1) != 0;
                break;
            case Kind::Text: {
                std::size_t len = 0;
                const char* s = lua_tolstring(L, -1, &len);
                out[key] = std::string(s, len);
                break;
            }
            case Kind::Table: {
                try {
                    out[key] = ReadLuaTab(L, -1, log);
                } catch (...) {
                    lua_pop(L, 2);
                    throw;
                }
                break;
            }
            case Kind::Other:
                log.error("Lua数据类型错误 = " + valueText(L, -1));
                out[key] = std::string("ERROR");
                break;
        }
        lua_pop(L, 1);
    }
    return out;
}

LuaDataMap Util2::ReadLuaStr(lua_State* L, const std::string& name, std::string str,
                             engine::Log& log) {
    // A closing brace is added whenever an opening one was: text such as "a=1,d={1,2}" ends
    // with the brace of its last value, not of the table.
    const bool opened = str.empty() || str.front() != '{';
    if (opened) str.insert(str.begin(), '{');
    if (opened || str.back() != '}') str.push_back('}');
    const std::string chunk = name + "=" + str;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name.c_str()) != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
        std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error";
        lua_pop(L, 1);
        throw std::runtime_error("Util2.ReadLuaStr: " + message);
    }
    lua_getglobal(L, name.c_str());
    try {
        LuaDataMap out = ReadLuaData(L, -1, log);
        lua_pop(L, 1);
        return out;
    } catch (...) {
        lua_pop(L, 1);
        throw;
    }
}

}  // namespace util
