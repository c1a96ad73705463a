// Growth of malloc-managed byte buffers for the Lua codecs.
#include "codecs/Sink.h"

namespace codecs {

namespace {

int sinkGc(lua_State* L) {
    sinkFree(static_cast<Sink*>(lua_touserdata(L, 1)));
    return 0;
}

}  // namespace

char* sinkGrow(lua_State* L, Sink* s, size_t n) {
    // Capacity starts at 256 and doubles until the free part holds `n`: with 200 bytes used of 256
    // and n = 400, 512 leaves only 312 free, so it goes on to 1024.
    size_t cap = s->cap ? s->cap : 256;
    while (cap - s->size < n) {
        if (cap > (size_t(1) << 40)) luaL_error(L, "encoded message too large");
        cap *= 2;
    }
    // realloc may move the data, so callers must keep offsets rather than pointers across a
    // growth. On failure the old block is still owned by `s`, whose fields change only after
    // success.
    char* p = static_cast<char*>(std::realloc(s->data, cap));
    if (!p) luaL_error(L, "not enough memory");
    s->data = p;
    s->cap = cap;
    return p + s->size;
}

Sink* pushSink(lua_State* L) {
    auto* s = static_cast<Sink*>(lua_newuserdata(L, sizeof(Sink)));
    *s = Sink{};
    // The metatable is built on the first call in a Lua state and found in the registry
    // afterwards.
    if (luaL_newmetatable(L, "tavrin.codecs.Sink")) {
        pushFunction(L, sinkGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    return s;
}

Sink* takeSink(lua_State* L, int holder, int slot) {
    lua_rawgeti(L, holder, slot);
    auto* sink = static_cast<Sink*>(lua_touserdata(L, -1));
    if (!sink) {
        lua_pop(L, 1);
        return pushSink(L);
    }
    lua_pushnil(L);
    lua_rawseti(L, holder, slot);
    sink->size = 0;
    return sink;
}

void parkSink(lua_State* L, int holder, int slot, int idx) {
    auto* sink = static_cast<Sink*>(lua_touserdata(L, idx));
    if (sink->cap > (1u << 20)) sinkFree(sink);
    lua_pushvalue(L, idx);
    lua_rawseti(L, holder, slot);
}

}  // namespace codecs
