// The Lua 5.1 C interface as the binding layer sees it (LuaJIT or PUC Lua, both C headers).
#pragma once

#include <lua.hpp>

namespace script {

// Index of the registry slot reserved for "no reference" (matches LUA_NOREF).
constexpr int kNoRef = LUA_NOREF;

}  // namespace script
