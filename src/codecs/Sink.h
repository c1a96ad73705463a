// A growable byte buffer managed with malloc, so that Lua errors may unwind across it.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "codecs/LuaApi.h"

namespace codecs {

struct Sink {
    char* data = nullptr;
    size_t size = 0;
    size_t cap = 0;
};

// Grows the buffer for `n` more bytes, or raises a Lua error.
char* sinkGrow(lua_State* L, Sink* s, size_t n);

// Makes room for `n` more bytes and returns the write position, or raises a Lua error.
inline char* sinkReserve(lua_State* L, Sink* s, size_t n) {
    if (s->cap - s->size >= n) return s->data + s->size;
    return sinkGrow(L, s, n);
}

inline void sinkFree(Sink* s) {
    std::free(s->data);
    *s = Sink{};
}

// Pushes a userdata owning an empty sink that is freed when collected.
Sink* pushSink(lua_State* L);

// An encode buffer kept between encodes in slot `slot` of the table at `holder`. An encode
// takes it out while it writes, so an encode that starts meanwhile (from a hook or a finalizer)
// makes a sink of its own, and one that fails leaves its sink to the collector: no protected
// call is needed. takeSink pushes the sink's userdata (emptied, or a new one).
Sink* takeSink(lua_State* L, int holder, int slot);
// Puts the sink whose userdata is at `idx` back; a very large one gives its memory back first.
void parkSink(lua_State* L, int holder, int slot, int idx);

}  // namespace codecs
