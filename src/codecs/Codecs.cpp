// Installs the codec modules into a Lua state in start-up order.
#include "codecs/Codecs.h"

namespace codecs {

namespace {

struct Module {
    const char* name;
    lua_CFunction open;
};

// Start-up order: the main modules as the script host opens them, sub-modules after.
constexpr Module kModules[] = {
    {"pb", luaopen_pb},
    {"sproto.core", luaopen_sproto_core},
    {"protobuf.c", luaopen_protobuf_c},
    {"pb.slice", luaopen_pb_slice},
    {"pb.buffer", luaopen_pb_buffer},
    {"pb.conv", luaopen_pb_conv},
    {"pb.io", luaopen_pb_io},
};

}  // namespace

void openAll(lua_State* L) {
    int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        // Without the package library there is nowhere to register them: just open them.
        lua_settop(L, top);
        for (const Module& m : kModules) {
            pushFunction(L, m.open);
            lua_pushstring(L, m.name);
            lua_call(L, 1, 0);
        }
        lua_settop(L, top);
        return;
    }
    int package = lua_gettop(L);
    lua_getfield(L, package, "preload");
    lua_getfield(L, package, "loaded");
    int preload = package + 1, loaded = package + 2;
    for (const Module& m : kModules) {
        pushFunction(L, m.open);
        lua_setfield(L, preload, m.name);
    }
    for (const Module& m : kModules) {
        pushFunction(L, m.open);
        lua_pushstring(L, m.name);
        lua_call(L, 1, 1);
        lua_setfield(L, loaded, m.name);
    }
    lua_settop(L, top);
}

}  // namespace codecs
