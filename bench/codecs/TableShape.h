// The floors the codecs are measured against: building a decoded message's Lua table through
// the C API alone, and reading a message table's fields through it, with no wire format at all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codecs/LuaApi.h"

namespace codecsbench {

// A Lua value as the C API would make it again: a number, string, boolean, or a table of keyed
// values (with its array and hash sizes, and its metatable); anything else is kept by reference
// and pushed as is.
struct Shape {
    int type = LUA_TNIL;
    double number = 0;
    bool boolean = false;
    std::string text;
    int arraySize = 0, hashSize = 0;
    std::vector<std::pair<Shape, Shape>> fields;
    int ref = LUA_NOREF;      // other types
    int metaRef = LUA_NOREF;  // a table's metatable, set again as it is
};

// The value at `idx`, taken apart (tables recursively).
Shape capture(lua_State* L, int idx);
// Pushes a fresh value of that shape: tables sized up front, keys and strings pushed as a
// decoder must (as Lua strings), numbers and booleans as they are.
void build(lua_State* L, const Shape& s);
// Reads every field of the table at `idx` that `s` names, as an encoder must: a raw look-up by
// key and the value's number or string read out. Returns a checksum so nothing is skipped.
double read(lua_State* L, int idx, const Shape& s);

}  // namespace codecsbench
