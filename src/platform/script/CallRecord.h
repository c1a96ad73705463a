// The Lua thread that last called into a binding, kept for crash reports.
#pragma once

#include <atomic>

#include "platform/script/LuaApi.h"

namespace script {

// Written on every call across the binding boundary (one relaxed store), read by the crash
// handler, which formats that thread's script call chain. Process-wide on purpose: a signal
// handler cannot reach a State.
inline std::atomic<lua_State*> gLastBindingCaller{nullptr};

inline void recordBindingCall(lua_State* L) {
    gLastBindingCaller.store(L, std::memory_order_relaxed);
}

}  // namespace script
