// Creation and lookup of pb states, and the 64-bit value conventions of the pb modules.
#include "codecs/PbState.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace codecs::pb {

namespace {

// Registry key under which one holder per Lua universe is kept, so opening the module again reuses
// the same current state.
constexpr const char* kHolderKey = "tavrin.pb.holder";

int stateGc(lua_State* L) {
    auto* S = static_cast<PbState*>(luaL_checkudata(L, 1, kStateMeta));
    // Lua owns the memory of the userdata, so only the destructor runs here; the block must not be
    // deleted.
    S->~PbState();
    return 0;
}

int stateToString(lua_State* L) {
    lua_pushfstring(L, "pb.State: %p", lua_touserdata(L, 1));
    return 1;
}

bool constructState(void* mem) noexcept {
    try {
        new (mem) PbState();
        return true;
    } catch (...) {
        return false;
    }
}

// Parses "#", sign and "0x" integer text; false when the text is not an integer.
bool parseIntegerText(const char* s, size_t n, uint64_t* out) {
    // Strips blanks at both ends, then an optional "#", sign and "0x", in that order. The prefix
    // needs a digit after it: "0x" alone is read as decimal and fails at the "x".
    const char* e = s + n;
    while (s < e && (*s == ' ' || *s == '\t')) ++s;
    while (e > s && (e[-1] == ' ' || e[-1] == '\t')) --e;
    if (s < e && *s == '#') ++s;
    bool neg = false;
    // The sign is applied at the end in two's complement, so "-16" yields the bits of the signed
    // value -16.
    if (s < e && (*s == '-' || *s == '+')) neg = *s++ == '-';
    unsigned base = 10;
    if (e - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, s += 2;
    if (s == e) return false;
    uint64_t v = 0;
    for (; s < e; ++s) {
        unsigned d;
        char ch = *s;
        if (ch >= '0' && ch <= '9')
            d = unsigned(ch - '0');
        else if (base == 16 && (ch | 0x20) >= 'a' && (ch | 0x20) <= 'f')
            d = unsigned((ch | 0x20) - 'a' + 10);
        else
            return false;
        // Tests for overflow before multiplying. With v = 1844674407370955161 in base 10, the
        // digit 5 gives exactly UINT64_MAX and passes, while 6 is rejected.
        if (v > (UINT64_MAX - d) / base) return false;
        v = v * base + d;
    }
    *out = neg ? ~v + 1 : v;
    return true;
}

// Doubles cannot hold the largest 64-bit values: the nearest double (2^63, 2^64) stands for
// the maximum, so that a decoded value encodes back.
bool numberToInteger(double d, uint64_t* out, bool isSigned) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(d >= -9223372036854775808.0 && d <= 18446744073709551616.0)) return false;
    // Values from 2^63 up do not fit int64_t, so they are handled before the cast below. That cast
    // drops any fraction: 1.5 becomes 1.
    if (d >= 9223372036854775808.0) {
        *out = isSigned                      ? uint64_t(INT64_MAX)
               : d == 18446744073709551616.0 ? UINT64_MAX
                                             : uint64_t(d);
        return true;
    }
    *out = uint64_t(int64_t(d));
    return true;
}

}  // namespace

PbState* newState(lua_State* L) {
    void* mem = lua_newuserdata(L, sizeof(PbState));
    // The metatable is attached after construction succeeded, so __gc cannot run the destructor on
    // raw memory.
    if (!constructState(mem)) luaL_error(L, "not enough memory");
    if (luaL_newmetatable(L, kStateMeta)) {
        pushFunction(L, stateGc);
        lua_setfield(L, -2, "__gc");
        pushFunction(L, stateToString);
        lua_setfield(L, -2, "__tostring");
    }
    lua_setmetatable(L, -2);
    lua_createtable(L, EnvScratch, 0);
    resetEnv(L, lua_gettop(L));
    lua_setfenv(L, -2);
    return static_cast<PbState*>(mem);
}

// `envIdx` must be absolute, as each new table is pushed before the store. Replacing the key table
// requires `syncedKeys` to be 0, or syncKeys would skip the missing entries.
void resetEnv(lua_State* L, int envIdx) {
    for (int slot = EnvKeys; slot <= EnvMetas; ++slot) {
        lua_newtable(L);
        lua_rawseti(L, envIdx, slot);
    }
}

void pushHolder(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kHolderKey);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_createtable(L, 1, 0);
    newState(L);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kHolderKey);
}

// Pushes two values, the userdata and its environment on top, and can be called only from
// functions whose upvalue 1 is the holder.
PbState* currentState(lua_State* L) {
    lua_rawgeti(L, lua_upvalueindex(1), 1);
    auto* S = static_cast<PbState*>(lua_touserdata(L, -1));
    if (!S) luaL_error(L, "pb state missing");
    lua_getfenv(L, -1);
    return S;
}

void syncKeys(lua_State* L, PbState* S, int envIdx) {
    const auto& keys = S->reg->keys();
    if (S->syncedKeys >= keys.size()) return;
    lua_rawgeti(L, envIdx, EnvKeys);
    // Appends just the new keys. With 3 synced and 5 present, keys[3] and keys[4] go to Lua slots
    // 4 and 5.
    for (size_t i = S->syncedKeys; i < keys.size(); ++i) {
        lua_pushlstring(L, keys[i].data(), keys[i].size());
        lua_rawseti(L, -2, int(i + 1));
    }
    S->syncedKeys = keys.size();
    lua_pop(L, 1);
}

uint64_t checkInteger(lua_State* L, int idx, const char* what, bool isSigned) {
    uint64_t v = 0;
    int t = lua_type(L, idx);
    if (t == LUA_TNUMBER) {
        if (!numberToInteger(lua_tonumber(L, idx), &v, isSigned))
            luaL_error(L, "%s: number out of the 64-bit integer range", what);
        return v;
    }
    if (t == LUA_TSTRING) {
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        if (parseIntegerText(s, n, &v)) return v;
        char* end = nullptr;
        // Fallback for text that is a number but not a plain integer, such as "1e3", which gives
        // 1000. The whole string must be consumed.
        double d = std::strtod(s, &end);
        if (end != s && end && *end == '\0' && numberToInteger(d, &v, isSigned)) return v;
        luaL_error(L, "%s: integer text expected, got '%s'", what, s);
    }
    luaL_error(L, "%s: number expected, got %s", what, luaL_typename(L, idx));
    return 0;
}

void pushInt64(lua_State* L, uint64_t v, bool isUnsigned, Options::Int64 mode) {
    auto sv = int64_t(v);
    // Values within 32 bits are pushed as plain numbers in every mode. In the text modes,
    // 5000000000 becomes "#5000000000" or "#0x12a05f200", forms that parseIntegerText reads back.
    bool small = isUnsigned ? v <= UINT32_MAX : (sv >= INT32_MIN && sv <= INT32_MAX);
    if (mode == Options::Int64::Number || small) {
        lua_pushnumber(L, isUnsigned ? double(v) : double(sv));
        return;
    }
    char buf[40];
    if (mode == Options::Int64::String) {
        if (isUnsigned)
            std::snprintf(buf, sizeof buf, "#%" PRIu64, v);
        else
            std::snprintf(buf, sizeof buf, "#%" PRId64, sv);
    } else if (!isUnsigned && sv < 0) {
        // The magnitude is computed on the unsigned value, which also works for INT64_MIN, where
        // negating the signed one would overflow.
        std::snprintf(buf, sizeof buf, "#-0x%" PRIx64, ~v + 1);
    } else {
        std::snprintf(buf, sizeof buf, "#0x%" PRIx64, v);
    }
    lua_pushstring(L, buf);
}

}  // namespace codecs::pb
