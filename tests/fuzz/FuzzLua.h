// The Lua side shared by the codec fuzzers: one state running a driver chunk, fed each input.
//
// Include from the one source file of a fuzzer: this defines its per-input entry point. The
// fuzzer's own LLVMFuzzerInitialize calls fuzzlua::start with its driver chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "codecs/Codecs.h"

namespace fuzzlua {

// One Lua state serves every input.
inline lua_State* L = nullptr;

// Opens the state with the codecs and runs `driver` with `arg` as its one argument; the
// function it returns is called for every input as fn(bytes, mode).
inline void start(const char* driver, std::string_view arg) {
    L = luaL_newstate();
    luaL_openlibs(L);
    codecs::openAll(L);
    if (luaL_loadstring(L, driver) != 0) std::abort();
    lua_pushlstring(L, arg.data(), arg.size());
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::fprintf(stderr, "driver: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_setglobal(L, "fuzz_one");
}

}  // namespace fuzzlua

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
