// The Lua side shared by the codec fuzzers: one state running a driver chunk, fed each input.
//
// Include from the one source file of a fuzzer: this defines its entry points. The fuzzer
// defines fuzzlua::kDriver and fuzzlua::driverArgument().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codecs/Codecs.h"

namespace fuzzlua {

// The fuzzer's driver chunk: run once with driverArgument() as its one argument, it returns
// the function called for every input as fn(bytes, mode).
extern const char* const kDriver;
std::string driverArgument();

// Defined before the driver runs: decodes `data` as `typ`; whatever decodes must encode again.
inline const char* const kPrelude = R"(
function fuzz_round_trip(decode, encode, typ, data)
  local ok, t = pcall(decode, typ, data)
  if ok then
    local eok, err = pcall(encode, typ, t)
    if not eok then error('decoded value does not encode: ' .. tostring(err)) end
  end
end
)";

// One Lua state serves every input.
inline lua_State* L = nullptr;

// Opens the state with the codecs and the prelude, then runs `driver` with `arg`.
inline void start(const char* driver, std::string_view arg) {
    L = luaL_newstate();
    luaL_openlibs(L);
    codecs::openAll(L);
    if (luaL_dostring(L, kPrelude) != 0) std::abort();
    if (luaL_loadstring(L, driver) != 0) std::abort();
    lua_pushlstring(L, arg.data(), arg.size());
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::fprintf(stderr, "driver: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_setglobal(L, "fuzz_one");
}

}  // namespace fuzzlua

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzlua::start(fuzzlua::kDriver, fuzzlua::driverArgument());
    return 0;
}

// The VM's own heap is not scanned by the leak checker, so its checks would report everything
// reachable only from Lua; the unit tests, which close their states, cover leaks instead.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

// The first byte picks the mode, the rest is the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    lua_State* L = fuzzlua::L;
    lua_getglobal(L, "fuzz_one");
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), size - 1);
    lua_pushinteger(L, data[0]);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        std::fprintf(stderr, "fuzz driver failed: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
