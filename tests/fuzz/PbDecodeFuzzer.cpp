// Feeds arbitrary bytes to pb.load and pb.decode; whatever decodes must encode again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "codecs/Codecs.h"

namespace {

const char* kDriver = R"(
local pb = require 'pb'
local schemaDir = ...
assert(pb.loadfile(schemaDir .. '/modern.pb'))
assert(pb.loadfile(schemaDir .. '/legacy.pb'))
local types = {'tavrin.modern.Everything', 'tavrin.modern.Node', 'tavrin.legacy.Scalars',
               'tavrin.legacy.Repeats', 'tavrin.legacy.Defaults'}
local int64 = {'int64_as_number', 'int64_as_string', 'int64_as_hexstring'}
local defaults = {'auto_default_values', 'no_default_values', 'use_default_values',
                  'use_default_metatable'}
return function(data, mode)
  if mode % 8 == 0 then
    -- Descriptor sets go to a throw-away state.
    local old = pb.state(nil)
    local ok = pb.load(data)
    if ok then
      for name, _, kind in pb.types() do
        if kind == 'message' then pcall(pb.decode, name, data) end
      end
    end
    pb.state(old)
    return
  end
  pb.option(int64[mode % 3 + 1])
  pb.option(defaults[math.floor(mode / 3) % 4 + 1])
  pb.option(mode >= 128 and 'enum_as_value' or 'enum_as_name')
  local name = types[mode % 5 + 1]
  local ok, t = pcall(pb.decode, name, data)
  if ok then
    local eok, err = pcall(pb.encode, name, t)
    if not eok then error('decoded value does not encode: ' .. tostring(err)) end
  end
end
)";

lua_State* L = nullptr;

}  // namespace

// One Lua state serves every input. The VM's own heap is not scanned by the leak checker, so
// its checks would report everything reachable only from Lua; the unit tests, which close
// their states, cover leaks instead.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    L = luaL_newstate();
    luaL_openlibs(L);
    codecs::openAll(L);
    if (luaL_loadstring(L, kDriver) != 0) std::abort();
    lua_pushstring(L, CODECS_FIXTURE_DIR);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::fprintf(stderr, "driver: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_setglobal(L, "fuzz_one");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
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
