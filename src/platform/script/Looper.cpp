// Frame events for scripts, raised from engine frame callbacks.
#include "platform/script/Looper.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/script/State.h"

namespace script {

// The engine calls onDestroy (which unbinds) whenever it destroys a component; a Looper
// deleted during the engine's own teardown must not call back into it.
Looper::~Looper() {
    callbacks_.clear();
}

void Looper::bind(State& state) {
    // Drops any earlier registration first, so binding twice does not raise each event twice.
    unbind();
    state_ = &state;
    // Sharing ownership of the queue keeps it alive past the State, so live() can still read open
    // after the State has closed, without touching what state_ points to.
    shared_ = state.core().releases;
    engine::Engine& e = engine();
    callbacks_.push_back(e.addFrameCallback(engine::FramePhase::FixedUpdate, [this] {
        if (live()) raise("FixedUpdateBeat", 1, engine().clock().fixedDeltaTime(), 0);
    }));
    callbacks_.push_back(e.addFrameCallback(engine::FramePhase::Update, [this] {
        if (live())
            raise("UpdateBeat", 2, engine().clock().deltaTime(),
                  engine().clock().unscaledDeltaTime());
    }));
    callbacks_.push_back(e.addFrameCallback(engine::FramePhase::LateUpdate, [this] {
        if (!live()) return;
        raise("LateUpdateBeat", 0, 0, 0);
        state_->releasePending();
    }));
    callbacks_.push_back(e.addFrameCallback(engine::FramePhase::AfterFrame, [this] {
        if (!live()) return;
        state_->releasePending();
        sweepObjectCache(state_->core(), 256);
    }));
}

void Looper::unbind() {
    // The ids are handed back only while the component is registered; otherwise they are just
    // forgotten.
    if (!callbacks_.empty() && registered()) {
        for (int id : callbacks_) engine().removeFrameCallback(id);
    }
    callbacks_.clear();
    state_ = nullptr;
    shared_.reset();
}

// nargs says how many of a and b are passed. The traceback handler sits at base + 1, below the
// function and its arguments, which is the index given to lua_pcall; the stack is back at base on
// each way out.
void Looper::raise(const char* event, int nargs, double a, double b) {
    lua_State* L = state_->L();
    StackGuard guard(L);
    const int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, shared_->tracebackRef);
    lua_getglobal(L, event);
    if (lua_isnil(L, -1)) {
        lua_settop(L, base);
        return;
    }
    if (nargs > 0) lua_pushnumber(L, a);
    if (nargs > 1) lua_pushnumber(L, b);
    if (lua_pcall(L, nargs, 0, base + 1) != 0) {
        // Copied before lua_settop, as the pointer from lua_tostring is valid only while the value
        // is on the stack. An error value without text gets the fixed message.
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error in frame event";
        lua_settop(L, base);
        state_->core().error(message);
        return;
    }
    lua_settop(L, base);
}

}  // namespace script
