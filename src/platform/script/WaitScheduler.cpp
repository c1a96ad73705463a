// Engine waits for script threads.
#include "platform/script/WaitScheduler.h"

#include <string>

#include "platform/engine/AsyncOperation.h"
#include "platform/script/State.h"

namespace script {

// The tokens point back to this scheduler, so they must all be cancelled before it goes away.
WaitScheduler::~WaitScheduler() {
    stopAll();
}

// The token is shared with the pending entry, so the routine can still read it after stop() has
// erased that entry.
engine::Routine WaitScheduler::afterWait(engine::WaitAwaiter w, std::shared_ptr<Token> token) {
    co_await w;
    if (!token->cancelled) token->owner->resume(*token);
}

// Holds a shared_ptr to the operation, which keeps it alive for as long as the routine waits on
// it.
engine::Routine WaitScheduler::afterOperation(std::shared_ptr<engine::AsyncOperation> op,
                                              std::shared_ptr<Token> token) {
    co_await *op;
    if (!token->cancelled) token->owner->resume(*token);
}

bool WaitScheduler::start(lua_State* co, engine::Routine routine, std::shared_ptr<Token> token) {
    engine::Component* host = host_.get();
    if (!host) return false;
    // A thread has at most one pending wait, so an earlier one is cancelled before the new one is
    // stored.
    stop(co);
    Pending p;
    // Pushes the thread onto its own stack just long enough to take a reference; without it Lua
    // could collect the suspended thread.
    lua_pushthread(co);
    p.thread = Reference(co, -1);
    lua_pop(co, 1);
    p.token = token;
    // The entry is stored before the routine starts. The reference stays valid if the map grows,
    // but not if this entry is erased.
    auto& slot = pending_[co] = std::move(p);
    // The routine runs up to its first wait at once; a wait never completes inside start.
    slot.routine = host->startRoutine(std::move(routine));
    return static_cast<bool>(slot.routine) || !slot.token->cancelled;
}

bool WaitScheduler::wait(lua_State* co, engine::WaitAwaiter w) {
    auto token = std::make_shared<Token>(Token{this, co});
    return start(co, afterWait(w, token), token);
}

bool WaitScheduler::waitFor(lua_State* co, std::shared_ptr<engine::AsyncOperation> op) {
    auto token = std::make_shared<Token>(Token{this, co});
    return start(co, afterOperation(std::move(op), token), token);
}

void WaitScheduler::stop(lua_State* co) {
    auto it = pending_.find(co);
    if (it == pending_.end()) return;
    // Set before the routine is stopped, so a routine that still gets past its wait does not
    // resume the thread. This also holds when the host is already gone.
    it->second.token->cancelled = true;
    if (engine::Component* host = host_.get()) host->stopRoutine(it->second.routine);
    pending_.erase(it);
}

void WaitScheduler::stopAll() {
    while (!pending_.empty()) stop(pending_.begin()->first);
}

// Runs the thread on from its wait until it finishes, waits again or fails. The token outlives the
// erase below because the calling routine holds its own shared_ptr to it.
void WaitScheduler::resume(Token& token) {
    lua_State* co = token.thread;
    auto it = pending_.find(co);
    if (it == pending_.end()) return;
    // Keep the thread alive across the resume; its next wait replaces the entry.
    Reference keep = std::move(it->second.thread);
    // Must come before lua_resume: the script may wait again during it, which stores a new entry
    // under the same key, and erasing later would drop that one.
    pending_.erase(it);
    token.cancelled = true;
    lua_State* L = state_.L();
    StateCore& core = state_.core();
    // The hook is called with true before the resume and with false after it, also when the script
    // fails.
    if (core.onResume) core.onResume(co, true, core.debugData);
    int status = lua_resume(co, 0);
    if (core.onResume) core.onResume(co, false, core.debugData);
    // 0 means the thread ran to its end and LUA_YIELD that it is suspended again; anything else is
    // an error with the message on top of its stack.
    if (status != 0 && status != LUA_YIELD) {
        if (core.onScriptError) core.onScriptError(co, core.debugData);
        // The thread's own stack trace, taken before anything unwinds it further.
        std::string message = lua_tostring(co, -1) ? lua_tostring(co, -1) : "error in coroutine";
        // As the message handler counts: once, where no trace shows it was counted deeper in.
        if (message.find("\nstack traceback:") == std::string::npos) ++core.scriptErrors;
        // debug.traceback runs on the State's own L, since the failed thread can't run it, and
        // gets that thread as its first argument.
        lua_getglobal(L, "debug");
        lua_getfield(L, -1, "traceback");
        lua_remove(L, -2);
        if (lua_isfunction(L, -1)) {
            lua_pushthread(co);
            lua_xmove(co, L, 1);
            lua_pushstring(L, message.c_str());
            // If the traceback itself fails, the plain message is kept. One value is left on the
            // stack either way.
            if (lua_pcall(L, 2, 1, 0) == 0 && lua_tostring(L, -1)) message = lua_tostring(L, -1);
            lua_pop(L, 1);
        } else {
            lua_pop(L, 1);
        }
        lua_settop(co, 0);
        state_.core().error(message);
    } else if (status == 0) {
        // Drops the values the finished thread returned. A thread that yielded keeps its stack.
        lua_settop(co, 0);
    }
    keep.release();
}

namespace {

WaitScheduler& schedulerOf(lua_State* L) {
    return StateCore::of(L)->owner->waits();
}

// The wait functions yield the calling thread; from the main thread they are an error.
bool inCoroutine(lua_State* L) {
    // lua_pushthread returns 1 for the main thread, which has nothing to yield to.
    bool main = lua_pushthread(L) == 1;
    lua_pop(L, 1);
    return !main;
}

[[noreturn]] void fail(lua_State* L, const char* text) {
    lua_pushstring(L, text);
    lua_error(L);
    // lua_error does not return; the abort is there to satisfy [[noreturn]].
    std::abort();
}

// Records the wait first and yields last, so the scheduler already knows the thread when it goes
// to sleep.
int suspend(lua_State* L, engine::WaitAwaiter w, const char* name) {
    if (!inCoroutine(L)) fail(L, "wait functions must be called inside a coroutine");
    bool ok = false;
    int status = 0;
    try {
        ok = schedulerOf(L).wait(L, w);
    } catch (const std::exception& e) {
        // C++ exceptions must not pass through Lua's C frames. The text is stored here and raised
        // as a Lua error once the catch block has ended.
        setPendingError(e.what());
        status = kException;
    }
    if (status) raiseStatus(L, status);
    if (!ok) fail(L, "no script host component to run waits on");
    (void)name;
    // The thread is resumed with no values, so the wait functions return nothing to the script.
    return lua_yield(L, 0);
}

int waitForSeconds(lua_State* L) {
    double s = luaL_checknumber(L, 1);
    return suspend(L, engine::waitSeconds(s), "WaitForSeconds");
}
int waitForFixedUpdate(lua_State* L) {
    return suspend(L, engine::nextFixedStep(), "WaitForFixedUpdate");
}
int waitForEndOfFrame(lua_State* L) {
    return suspend(L, engine::endOfFrame(), "WaitForEndOfFrame");
}

int yieldFor(lua_State* L) {
    if (!inCoroutine(L)) fail(L, "wait functions must be called inside a coroutine");
    auto* op = toPointer<engine::AsyncOperation>(L, 1);
    if (!op) {
        // Anything else (nil included) waits one frame, like a null engine wait.
        return suspend(L, engine::nextFrame(), "Yield");
    }
    bool ok = false;
    int status = 0;
    try {
        // Scoped to the try block so it is destroyed before fail or lua_yield, which may leave
        // this function without running destructors.
        std::shared_ptr<engine::AsyncOperation> held;
        try {
            // Throws when no shared_ptr owns the operation; held then stays empty and the thread
            // waits one frame instead.
            held = op->shared_from_this();
        } catch (const std::bad_weak_ptr&) {
        }
        // A finished operation would resume the thread before it has yielded: wait a frame.
        if (held && !held->isDone())
            ok = schedulerOf(L).waitFor(L, std::move(held));
        else
            ok = schedulerOf(L).wait(L, engine::nextFrame());
    } catch (const std::exception& e) {
        setPendingError(e.what());
        status = kException;
    }
    if (status) raiseStatus(L, status);
    if (!ok) fail(L, "no script host component to run waits on");
    return lua_yield(L, 0);
}

int stopCoroutine(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    // An argument that isn't a thread is ignored, and so is a thread with no pending wait.
    if (co) schedulerOf(L).stop(co);
    return 0;
}

}  // namespace

void WaitScheduler::registerFunctions(State& state) {
    Registry r = state.registry();
    r.rawFunction("WaitForSeconds", &waitForSeconds,
                  "WaitForSeconds(s): suspends the calling coroutine for s seconds of game time")
        .rawFunction("WaitForFixedUpdate", &waitForFixedUpdate,
                     "WaitForFixedUpdate(): suspends the coroutine until the next fixed step")
        .rawFunction("WaitForEndOfFrame", &waitForEndOfFrame,
                     "WaitForEndOfFrame(): suspends the coroutine until the end of the frame")
        .rawFunction("Yield", &yieldFor,
                     "Yield(x): suspends the coroutine until x (a wait or an operation) is done")
        .rawFunction("StopCoroutine", &stopCoroutine,
                     "StopCoroutine(co): stops a coroutine suspended in one of these waits");
}

}  // namespace script
