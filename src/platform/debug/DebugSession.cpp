// Hooks stay off without breakpoints. With breakpoints, only calls are hooked until a function
// that holds one runs; lines are hooked inside such functions only, so code elsewhere keeps
// (nearly) its speed. Under LuaJIT no new traces are compiled while breakpoints exist (hooks do
// not run inside compiled code) and functions holding a breakpoint lose their traces.
#include "platform/debug/DebugSession.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#ifdef TAVRIN_LUAJIT
#include <luajit.h>
#endif

#include "platform/script/State.h"

namespace dbg {

namespace {

using nlohmann::json;

// lua_Hook has no user data: the one attached session (one debugger per process).
DebugSession* gActive = nullptr;

// The hook has three working states. With LUA_MASKCALL alone no function holding a breakpoint is
// on the stack. kRegionMask means that one is further down, so returns are watched to notice when
// it runs again. kLineMask means that it is the running function, or that a pause or step is
// pending. onHook moves between them on calls and returns; refreshMask works the state out afresh
// from the stack.
constexpr int kRegionMask = LUA_MASKCALL | LUA_MASKRET;
constexpr int kLineMask = LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE;
// Limits how many entries of one table variables sends, so that opening a huge table does not
// stall the client.
constexpr int kMaxChildren = 2000;

std::string scriptName(const char* source) {
    if (!source) return "?";
    // Lua marks file names with @ and other given names with =, so @scripts/a.lua becomes
    // scripts/a.lua. A source without a mark is the chunk's own text and is returned as it is.
    if (*source == '@' || *source == '=') return source + 1;
    return source;
}

bool pathMatches(const std::string& path, const std::string& name) {
    if (path == name) return true;
    // One path may be longer than the other, but the match has to begin after a slash:
    // /game/scripts/a.lua matches scripts/a.lua, while data.lua does not match a.lua. The strict
    // size comparison keeps the index of that slash valid.
    auto endsWith = [](const std::string& a, const std::string& b) {
        return a.size() > b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0 &&
               a[a.size() - b.size() - 1] == '/';
    };
    return endsWith(path, name) || endsWith(name, path);
}

std::string pointerText(const char* kind, const void* p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s: %p", kind, p);
    return buf;
}

// Hit conditions: "N" and ">= N" stop from the Nth hit on, "> N", "== N" / "= N", "% N".
bool hitConditionHolds(const std::string& condition, int hits) {
    std::string c;
    for (char ch : condition)
        if (ch != ' ') c += ch;
    if (c.empty()) return true;
    auto number = [&](std::size_t from) { return std::atoi(c.c_str() + from); };
    // The two-character operators are tested first, or >=3 would be read as > followed by =3,
    // which atoi turns into 0.
    if (c.rfind(">=", 0) == 0) return hits >= number(2);
    if (c.rfind("==", 0) == 0) return hits == number(2);
    if (c[0] == '>') return hits > number(1);
    if (c[0] == '=') return hits == number(1);
    // The test for a positive number guards the division. % 3 holds on hits 3, 6, 9 and so on.
    if (c[0] == '%') return number(1) > 0 && hits % number(1) == 0;
    return hits >= number(0);
}

// coroutine.resume / coroutine.wrap while a session is attached: the session learns which
// thread runs, so stacks can follow a coroutine to its resumer.
int trackedCall(lua_State* L) {
    // Upvalue 1 is the original function. Upvalue 2 is the thread for a wrapped coroutine and nil
    // for coroutine.resume, which gets its thread as argument 1.
    lua_State* co = lua_tothread(L, lua_upvalueindex(2));
    if (!co) co = lua_tothread(L, 1);
    const int n = lua_gettop(L);
    // Looked up on each call, because a wrapped coroutine may outlive the session. The destructor
    // sets empty hooks, and from then on this passes the call through without reporting.
    const script::DebugHooks hooks = script::debugHooks(L);
    if (hooks.onResume && co) hooks.onResume(co, true, hooks.data);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    // A wrapped coroutine raises its errors. The protected call makes sure that the second
    // onResume runs before the error goes on, or resumed_ would keep a thread that no longer runs.
    const int status = lua_pcall(L, n, LUA_MULTRET, 0);
    if (hooks.onResume && co) hooks.onResume(co, false, hooks.data);
    if (status != 0) return lua_error(L);
    return lua_gettop(L);
}

int trackedWrap(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));  // the original wrap
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    // The wrapper's thread is its first upvalue (C closures give theirs through the API).
    lua_getupvalue(L, -1, 1);
    if (!lua_isthread(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    // The wrapper and its thread become upvalues 1 and 2, in the order trackedCall reads them.
    lua_pushcclosure(L, &trackedCall, 2);
    return 1;
}

// Pushes each named local of the frame `ar` of thread T onto W and calls visit(name), which
// pops it. Names in parentheses are the VM's temporaries.
template <class Visit>
void eachLocal(lua_State* T, lua_Debug& ar, lua_State* W, Visit visit) {
    for (int i = 1;; ++i) {
        const char* name = lua_getlocal(T, &ar, i);
        if (!name) return;
        // The value appears on the stack of the inspected thread. It is moved to W, where the
        // visitors work, so that T's stack stays as it was.
        if (T != W) lua_xmove(T, W, 1);
        if (name[0] == '(')
            lua_pop(W, 1);
        else
            visit(name);
    }
}

// Pushes each upvalue of the function at `fn` and calls visit(name) ("" for a C function's).
template <class Visit>
void eachUpvalue(lua_State* W, int fn, Visit visit) {
    for (int i = 1;; ++i) {
        const char* name = lua_getupvalue(W, fn, i);
        if (!name) return;
        visit(name);
    }
}

}  // namespace

DebugSession::DebugSession(lua_State* L, FrontEnd& frontEnd) : L_(L), frontEnd_(frontEnd) {
    gActive = this;
    script::setDebugHooks(L_, {&errorThunk, &resumeThunk, this});
    lua_getglobal(L_, "coroutine");
    if (lua_istable(L_, -1)) {
        lua_getfield(L_, -1, "resume");
        // The nil fills upvalue 2, telling trackedCall to take the thread from its first argument.
        lua_pushnil(L_);
        lua_pushcclosure(L_, &trackedCall, 2);
        lua_setfield(L_, -2, "resume");
        lua_getfield(L_, -1, "wrap");
        lua_pushcclosure(L_, &trackedWrap, 1);
        lua_setfield(L_, -2, "wrap");
    }
    lua_pop(L_, 1);
}

DebugSession::~DebugSession() {
    // Hooks go off first, while resumed_ still names the threads that need it.
    detach();
    script::setDebugHooks(L_, {});
    // The originals come back from the tracked closures' first upvalues.
    lua_getglobal(L_, "coroutine");
    if (lua_istable(L_, -1)) {
        for (const char* name : {"resume", "wrap"}) {
            lua_getfield(L_, -1, name);
            lua_CFunction f = lua_tocfunction(L_, -1);
            // A function that a script has put in place of the tracked one meanwhile is left
            // alone.
            if (f == &trackedCall || f == &trackedWrap) {
                lua_getupvalue(L_, -1, 1);
                lua_setfield(L_, -3, name);
            }
            lua_pop(L_, 1);
        }
    }
    lua_pop(L_, 1);
    if (gActive == this) gActive = nullptr;
}

// ---- breakpoints and hook masks

void DebugSession::setBreakpoints(const std::string& path, std::vector<Breakpoint> breakpoints) {
    for (auto& bp : breakpoints) bp.id = nextBreakpointId_++;
    if (breakpoints.empty())
        breakpoints_.erase(path);
    else
        breakpoints_[path] = std::move(breakpoints);
    // Cached entries point into the lists of breakpoints_, which were just replaced or erased.
    sources_.clear();
    anyLine_.assign(1, false);
    for (auto& [p, list] : breakpoints_)
        for (auto& bp : list) {
            if (bp.line >= static_cast<int>(anyLine_.size())) anyLine_.resize(bp.line + 1, false);
            if (bp.line > 0) anyLine_[bp.line] = true;
        }
#ifdef TAVRIN_LUAJIT
    luaJIT_setmode(L_, 0,
                   LUAJIT_MODE_ENGINE | (breakpoints_.empty() ? LUAJIT_MODE_ON : LUAJIT_MODE_OFF));
#endif
    applyToAllThreads();
}

void DebugSession::pause() {
    // The stop itself happens at the next line event: the flag makes refreshMask choose kLineMask
    // for the threads.
    pauseRequested_ = true;
    applyToAllThreads();
}

void DebugSession::resume(Resume how) {
    // Read by stop once serveWhileStopped has returned; the thread and depth to step from are
    // taken there.
    stepping_ = how;
}

void DebugSession::detach() {
    // With no breakpoints, no pause and no step left, refreshMask arrives at mask 0 and the hooks
    // come off. This may happen during a stop; stepping_ set to Continue then lets the VM run on.
    breakpoints_.clear();
    sources_.clear();
    anyLine_.clear();
    stepping_ = Resume::Continue;
    pauseRequested_ = false;
    stopOnError_ = false;
#ifdef TAVRIN_LUAJIT
    luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
#endif
    applyToAllThreads();
}

const DebugSession::SourceInfo& DebugSession::sourceOf(const lua_Debug& ar) {
    // Called on every hooked call: no allocation on a hit. A chunk name's text can be freed and
    // its address reused by another chunk, hence the comparison.
    auto it = sources_.find(ar.source);
    if (it != sources_.end() && it->second.chunk == ar.source) return it->second;
    // A script without breakpoints is cached too, with a null list, so its later calls cost one
    // lookup and one comparison.
    SourceInfo info{scriptName(ar.source), ar.source, nullptr};
    for (auto& [path, list] : breakpoints_)
        if (pathMatches(path, info.name)) info.breakpoints = &list;
    return sources_[ar.source] = std::move(info);
}

bool DebugSession::functionHasBreakpoint(lua_Debug& ar) {
    if (!ar.source || ar.linedefined < 0 || std::strcmp(ar.what, "C") == 0) return false;
    const SourceInfo& info = sourceOf(ar);
    if (!info.breakpoints) return false;
    const bool main = std::strcmp(ar.what, "main") == 0;
    for (const Breakpoint& bp : *info.breakpoints)
        if (main || (bp.line >= ar.linedefined && bp.line <= ar.lastlinedefined)) return true;
    return false;
}

bool DebugSession::frameHasBreakpoint(lua_State* L, int level) {
    lua_Debug ar;
    return lua_getstack(L, level, &ar) && lua_getinfo(L, "S", &ar) && functionHasBreakpoint(ar);
}

void DebugSession::refreshMask(lua_State* L) {
    int mask = 0;
    // Pausing and stepping need line events everywhere, whether or not a breakpoint is near.
    if (pauseRequested_ || stepping_ != Resume::Continue) {
        mask = kLineMask;
    } else if (!breakpoints_.empty()) {
        mask = LUA_MASKCALL;
        lua_Debug ar;
        bool top = true;
        for (int level = 0; lua_getstack(L, level, &ar); ++level) {
            if (!lua_getinfo(L, "S", &ar)) break;
            if (std::strcmp(ar.what, "C") == 0 && top) continue;  // a resumed yield, a hook
            if (functionHasBreakpoint(ar)) {
                // The nearest frame with a breakpoint decides: if it is the running one lines are
                // hooked, and if other functions run above it returns are enough.
                mask = top ? kLineMask : kRegionMask;
                break;
            }
            top = false;
        }
    }
    setMask(L, mask);
}

void DebugSession::setMask(lua_State* L, int mask) {
    if (mask == 0)
        lua_sethook(L, nullptr, 0, 0);
    else
        lua_sethook(L, &hookThunk, mask, 0);
    // Remembers the mask set last, on whichever thread; onHook uses it to see whether lines are
    // being hooked.
    mask_ = mask;
}

void DebugSession::applyToAllThreads() {
    // LuaJIT's hook is per VM; PUC Lua's per thread (new threads inherit their creator's, and
    // suspended ones are brought up to date when resumed).
    refreshMask(L_);
    // The order matters where the hook is per VM, because the last call wins: resumed_ runs from
    // the outermost to the innermost coroutine, and the stopped thread comes after them.
    for (lua_State* co : resumed_) refreshMask(co);
    if (W_ && W_ != L_) refreshMask(W_);
}

// ---- hook events

void DebugSession::hookThunk(lua_State* L, lua_Debug* ar) {
    if (gActive) gActive->onHook(L, ar);
}

void DebugSession::errorThunk(lua_State* L, void* data) {
    static_cast<DebugSession*>(data)->onError(L);
}

void DebugSession::resumeThunk(lua_State* co, bool before, void* data) {
    auto* self = static_cast<DebugSession*>(data);
    if (before) {
        // resumed_ is a stack of the coroutines now active, the innermost at the back. When one
        // yields, ends or fails, it is popped and the mask is worked out for the thread that
        // resumed it, or for L_ when none is left.
        self->resumed_.push_back(co);
        self->refreshMask(co);
    } else {
        if (!self->resumed_.empty()) self->resumed_.pop_back();
        self->refreshMask(self->resumed_.empty() ? self->L_ : self->resumed_.back());
    }
}

void DebugSession::onHook(lua_State* L, lua_Debug* ar) {
    // Expressions evaluated during a stop or for a condition run script code under the same hooks;
    // they must not stop inside the stop.
    if (inStop_) return;
    if (ar->event == LUA_HOOKLINE) {
        onLine(L, ar);
        return;
    }
    // Lines stay hooked until the pause or step is done, so calls and returns must not narrow the
    // mask.
    if (pauseRequested_ || stepping_ != Resume::Continue) return;
    if (ar->event == LUA_HOOKCALL) {
        if (!lua_getinfo(L, "S", ar)) return;
        if (functionHasBreakpoint(*ar)) {
#ifdef TAVRIN_LUAJIT
            // Compiled code runs without hooks: this function stays interpreted.
            if (lua_getinfo(L, "f", ar)) {
                // Index -1 is the function that the f option has just pushed.
                luaJIT_setmode(L, -1, LUAJIT_MODE_FUNC | LUAJIT_MODE_OFF);
                lua_pop(L, 1);
            }
#endif
            setMask(L, kLineMask);
        } else if (mask_ == kLineMask) {
            setMask(L, kRegionMask);  // still watch for the return into the function above
        }
        return;
    }
    // A return: what matters is the function returned to (level 1).
    if (frameHasBreakpoint(L, 1)) {
        setMask(L, kLineMask);
        return;
    }
    lua_Debug up;
    for (int level = 2; lua_getstack(L, level, &up); ++level)
        if (lua_getinfo(L, "S", &up) && functionHasBreakpoint(up)) {
            setMask(L, kRegionMask);
            return;
        }
    // No frame left on this stack holds a breakpoint, so returns no longer matter.
    setMask(L, LUA_MASKCALL);
}

void DebugSession::onLine(lua_State* L, lua_Debug* ar) {
    if (pauseRequested_) {
        // Cleared before stopping, so that one request gives one stop.
        pauseRequested_ = false;
        stop(L, 0, "pause", "");
        return;
    }
    if (stepping_ != Resume::Continue && stepDone(L, ar)) {
        // Cleared before stop, because resume sets it anew while stop is serving requests.
        stepping_ = Resume::Continue;
        stop(L, 0, "step", "");
        return;
    }
    const int line = ar->currentline;
    // The test by line number alone spares most lines the lookup of their source.
    if (line > 0 && line < static_cast<int>(anyLine_.size()) && anyLine_[line]) {
        if (Breakpoint* bp = breakpointAt(L, ar)) {
            if (shouldStop(L, *bp)) {
                // A breakpoint met on the way ends the step. One that does not stop leaves
                // stepping_ as it is, and the step goes on.
                stepping_ = Resume::Continue;
                stop(L, 0, "breakpoint", "");
            }
            return;
        }
    }
    if (stepping_ == Resume::Continue && !breakpoints_.empty() && !frameHasBreakpoint(L, 0))
        refreshMask(L);  // a line outside any breakpoint's function (a thread switch)
}

Breakpoint* DebugSession::breakpointAt(lua_State* L, lua_Debug* ar) {
    if (!lua_getinfo(L, "S", ar)) return nullptr;
    const SourceInfo& info = sourceOf(*ar);
    if (!info.breakpoints) return nullptr;
    // The cast lets shouldStop count hits through the const list of the cache. The pointer is good
    // until setBreakpoints or detach changes the lists.
    for (const Breakpoint& bp : *info.breakpoints)
        if (bp.line == ar->currentline) return const_cast<Breakpoint*>(&bp);
    return nullptr;
}

bool DebugSession::shouldStop(lua_State* L, Breakpoint& bp) {
    if (!bp.condition.empty() || !bp.logMessage.empty()) {
        // Conditions and log messages are evaluated in the breakpoint's frame.
        inStop_ = true;
        W_ = L;
        collectFrames(L, 0);
        bool go = true;
        if (!bp.condition.empty()) {
            const int base = lua_gettop(L);
            try {
                int n = evalToStack(bp.condition, 1);
                // The first result decides; an expression that yields none counts as false.
                go = n > 0 && lua_toboolean(L, base + 1);
            } catch (const std::exception& e) {
                frontEnd_.output(std::string("breakpoint condition failed: ") + e.what() + "\n");
                go = false;
            }
            lua_settop(L, base);
        }
        if (go) {
            // Hits are counted when the condition holds. With condition x > 5 and hit condition %
            // 2, it is every second time that x exceeds 5.
            ++bp.hits;
            go = hitConditionHolds(bp.hitCondition, bp.hits);
        }
        if (go && !bp.logMessage.empty()) {
            frontEnd_.output(interpolate(bp.logMessage, 1) + "\n");
            // A breakpoint with a log message writes its line and lets the game run on.
            go = false;
        }
        clearStopView();
        inStop_ = false;
        return go;
    }
    ++bp.hits;
    return hitConditionHolds(bp.hitCondition, bp.hits);
}

int DebugSession::depth(lua_State* L) {
    lua_Debug ar;
    int d = 0;
    while (lua_getstack(L, d, &ar)) ++d;
    return d;
}

bool DebugSession::stepDone(lua_State* L, lua_Debug*) {
    switch (stepping_) {
        case Resume::StepIn:
            return true;
        // Depth counts frames. From a stop at depth 3, StepOver ends on a line at depth 3 or less
        // and StepOut at 2 or less. Lines in other threads do not end either, so stepping over a
        // resume does not land inside the coroutine.
        case Resume::StepOver:
            return L == stepThread_ && depth(L) <= stepDepth_;
        case Resume::StepOut:
            return L == stepThread_ && depth(L) < stepDepth_;
        case Resume::Continue:
            break;
    }
    return false;
}

// Called before the failing frames are unwound, so the stack that led to the error can still be
// shown.
void DebugSession::onError(lua_State* L) {
    if (!stopOnError_ || inStop_) return;
    // In the message handler the message is argument 1 and the handler is level 0; a failed
    // coroutine has its message on top and its frames from level 0.
    const bool handler = L == L_ || lua_status(L) == 0;
    const char* message = lua_tostring(L, handler ? 1 : -1);
    stop(L, handler ? 1 : 0, "exception", message ? message : "(error object is not a string)");
}

// ---- stopping

void DebugSession::stop(lua_State* L, int firstLevel, const std::string& reason,
                        const std::string& text) {
    if (inStop_) return;
    // Set together with stopped_, but not the same: inStop_ is also set while a condition or log
    // message is evaluated, when no client is being served.
    inStop_ = true;
    stopped_ = true;
    W_ = L;
    collectFrames(L, firstLevel);
    lua_newtable(L);
    // This registry table holds the values that the client was given references to, which keeps
    // them from being collected while the stop lasts.
    valuesRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    frontEnd_.stopped(reason, text);
    // Does not return until a request resumes the VM, the client disconnects or the server stops.
    frontEnd_.serveWhileStopped();
    clearStopView();
    stopped_ = false;
    if (stepping_ != Resume::Continue) {
        stepThread_ = L;
        // Taken after serving, when the kind of step is known. Subtracting firstLevel leaves out
        // the message handler's own frame after an error.
        stepDepth_ = depth(L) - firstLevel;
    }
    inStop_ = false;
    // W_ is cleared after this, so that the stopped thread gets its new mask too.
    applyToAllThreads();
    W_ = nullptr;
}

void DebugSession::collectFrames(lua_State* L, int firstLevel) {
    frames_.clear();
    std::vector<lua_State*> threads{L};
    // Follows the resumers outwards. If the main thread resumed A, A resumed B and B stopped, the
    // frames of B come first, then A's, then the main thread's. L is normally the last of resumed_
    // as well, hence the search for duplicates.
    for (auto it = resumed_.rbegin(); it != resumed_.rend(); ++it)
        if (std::find(threads.begin(), threads.end(), *it) == threads.end()) threads.push_back(*it);
    if (std::find(threads.begin(), threads.end(), L_) == threads.end()) threads.push_back(L_);
    lua_Debug ar;
    for (lua_State* thread : threads) {
        int level = thread == L ? firstLevel : 0;
        for (; lua_getstack(thread, level, &ar); ++level) frames_.push_back({thread, level});
    }
}

void DebugSession::clearStopView() {
    frames_.clear();
    scopes_.clear();
    if (valuesRef_ != LUA_NOREF) luaL_unref(L_, LUA_REGISTRYINDEX, valuesRef_);
    valuesRef_ = LUA_NOREF;
    nextValue_ = 1;
}

int DebugSession::addScope(Scope scope) {
    scopes_.push_back(scope);
    // The size after the push is the reference, so the first one is 1: the protocol uses 0 for a
    // value without children.
    return static_cast<int>(scopes_.size());
}

int DebugSession::keepValue(lua_State* L, int index) {
    // A negative index would shift with the pushes below. With 5 values on the stack, -1 becomes 5
    // and keeps naming the same value. valuesRef_ must hold a table at this point.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_rawgeti(L, LUA_REGISTRYINDEX, valuesRef_);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, nextValue_);
    lua_pop(L, 1);
    return nextValue_++;
}

// ---- the stopped view

json DebugSession::stackTrace() {
    json frames = json::array();
    lua_Debug ar;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const Frame& f = frames_[i];
        // A level that no longer exists is left out, but ids are still i + 1, so they keep
        // matching positions in frames_.
        if (!lua_getstack(f.thread, f.level, &ar) || !lua_getinfo(f.thread, "Sln", &ar)) continue;
        std::string name =
            ar.name ? ar.name
            : std::strcmp(ar.what, "main") == 0
                ? "main chunk"
                : "function <" + scriptName(ar.source) + ":" + std::to_string(ar.linedefined) + ">";
        if (f.thread != L_) name += " (coroutine)";
        json frame = {
            {"id", i + 1}, {"name", name}, {"line", std::max(ar.currentline, 0)}, {"column", 1}};
        if (std::strcmp(ar.what, "C") == 0) {
            frame["name"] = "[C] " + name;
            frame["presentationHint"] = "subtle";
        } else {
            std::string script = scriptName(ar.source);
            std::size_t slash = script.rfind('/');
            frame["source"] = {
                {"name", slash == std::string::npos ? script : script.substr(slash + 1)},
                {"path", script}};
        }
        frames.push_back(std::move(frame));
    }
    return {{"stackFrames", frames}, {"totalFrames", frames.size()}};
}

json DebugSession::scopes(int frameId) {
    if (frameId < 1 || frameId > static_cast<int>(frames_.size()))
        throw std::runtime_error("no such frame");
    json list = json::array();
    // Just references are made here; the contents are read when the client opens a scope and asks
    // variables for it.
    list.push_back({{"name", "Locals"},
                    {"presentationHint", "locals"},
                    {"variablesReference", addScope({Scope::Locals, frameId})},
                    {"expensive", false}});
    list.push_back({{"name", "Upvalues"},
                    {"variablesReference", addScope({Scope::Upvalues, frameId})},
                    {"expensive", false}});
    list.push_back({{"name", "Globals"},
                    {"variablesReference", addScope({Scope::Globals, frameId})},
                    {"expensive", true}});
    return {{"scopes", list}};
}

json DebugSession::describe(lua_State* L, int index, const std::string& name) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    json v = {{"name", name}, {"variablesReference", 0}};
    const int type = lua_type(L, index);
    v["type"] = lua_typename(L, type);
    switch (type) {
        case LUA_TNIL:
            v["value"] = "nil";
            break;
        case LUA_TBOOLEAN:
            v["value"] = lua_toboolean(L, index) ? "true" : "false";
            break;
        case LUA_TNUMBER: {
            // lua_tostring changes a number into a string in place. Working on a copy keeps the
            // game's value, and a table key during lua_next, a number.
            lua_pushvalue(L, index);
            v["value"] = lua_tostring(L, -1);
            lua_pop(L, 1);
            break;
        }
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            // Built with the length, so that zero bytes inside the string do not cut it short.
            v["value"] = "\"" + std::string(s, n) + "\"";
            break;
        }
        case LUA_TTABLE:
            v["value"] = pointerText("table", lua_topointer(L, index));
            v["variablesReference"] = addScope({Scope::Value, 0, keepValue(L, index)});
            break;
        default: {
            // Functions, threads and userdata are shown through tostring. An error in a __tostring
            // method stays inside the protected call, and the type and address are shown instead.
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, index);
            if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1))
                v["value"] = lua_tostring(L, -1);
            else
                v["value"] = pointerText(lua_typename(L, type), lua_topointer(L, index));
            lua_pop(L, 1);
            // A userdata has no fields to list, so what can be opened under it is its metatable.
            if (type == LUA_TUSERDATA && lua_getmetatable(L, index)) {
                v["variablesReference"] = addScope({Scope::Value, 0, keepValue(L, -1)});
                lua_pop(L, 1);
            }
        }
    }
    return v;
}

json DebugSession::variables(int reference) {
    if (reference < 1 || reference > static_cast<int>(scopes_.size()))
        throw std::runtime_error("no such variable reference");
    // A copy, because describe adds scopes while the entries are listed, and that may move the
    // elements of scopes_.
    const Scope scope = scopes_[reference - 1];
    lua_State* W = W_;
    const int base = lua_gettop(W);
    json list = json::array();
    lua_Debug ar;
    // Besides checking the frame this fills ar, which eachLocal and lua_getinfo then use.
    auto frameOk = [&](int id) {
        const Frame& f = frames_[id - 1];
        return lua_getstack(f.thread, f.level, &ar) != 0;
    };
    if (scope.kind == Scope::Locals && frameOk(scope.frame)) {
        eachLocal(frames_[scope.frame - 1].thread, ar, W, [&](const char* name) {
            list.push_back(describe(W, -1, name));
            lua_pop(W, 1);
        });
    } else if (scope.kind == Scope::Upvalues && frameOk(scope.frame)) {
        lua_State* T = frames_[scope.frame - 1].thread;
        lua_getinfo(T, "f", &ar);
        if (T != W) lua_xmove(T, W, 1);
        eachUpvalue(W, lua_gettop(W), [&](const char* name) {
            list.push_back(describe(W, -1, *name ? name : "?"));
            lua_pop(W, 1);
        });
    } else if (scope.kind == Scope::Globals || scope.kind == Scope::Value) {
        if (scope.kind == Scope::Globals) {
            lua_pushvalue(W, LUA_GLOBALSINDEX);
        } else {
            lua_rawgeti(W, LUA_REGISTRYINDEX, valuesRef_);
            lua_rawgeti(W, -1, scope.valueRef);
        }
        const int t = lua_gettop(W);
        if (lua_istable(W, t)) {
            std::vector<std::pair<std::string, json>> entries;
            lua_pushnil(W);
            // At the limit lua_next has already pushed one more pair; the lua_settop at the end
            // removes it.
            while (lua_next(W, t) && static_cast<int>(entries.size()) < kMaxChildren) {
                std::string key;
                // The type is checked because lua_tostring on a number key would change the key
                // and break lua_next. Such keys go through describe, so 1 is shown as [1].
                if (lua_type(W, -2) == LUA_TSTRING) {
                    key = lua_tostring(W, -2);
                } else {
                    json k = describe(W, -2, "");
                    key = "[" + k["value"].get<std::string>() + "]";
                }
                entries.emplace_back(key, describe(W, -1, key));
                lua_pop(W, 1);
            }
            // Globals are sorted by name; other tables keep the order in which lua_next gives
            // them.
            if (scope.kind == Scope::Globals)
                std::sort(entries.begin(), entries.end(),
                          [](auto& a, auto& b) { return a.first < b.first; });
            for (auto& e : entries) list.push_back(std::move(e.second));
            if (lua_getmetatable(W, t)) {
                list.push_back(describe(W, -1, "(metatable)"));
                lua_pop(W, 1);
            }
        }
    }
    lua_settop(W, base);
    return {{"variables", list}};
}

void DebugSession::pushFrameEnv(lua_State* W, int frameId) {
    // Leaves one table on W, the environment for an expression. Locals and upvalues are copied
    // into it, so an assignment in the expression does not reach the frame's own variable.
    lua_newtable(W);
    const int env = lua_gettop(W);
    lua_Debug ar;
    bool haveFrame = frameId >= 1 && frameId <= static_cast<int>(frames_.size()) &&
                     lua_getstack(frames_[frameId - 1].thread, frames_[frameId - 1].level, &ar);
    if (haveFrame) {
        lua_State* T = frames_[frameId - 1].thread;
        lua_getinfo(T, "f", &ar);
        if (T != W) lua_xmove(T, W, 1);
        const int fn = lua_gettop(W);
        // Upvalues first: a local of the same name shadows them.
        auto set = [&](const char* name) {
            if (*name)
                lua_setfield(W, env, name);
            else
                lua_pop(W, 1);
        };
        eachUpvalue(W, fn, set);
        // Locals come in order of declaration, so of two with the same name the later, inner one
        // remains.
        eachLocal(T, ar, W, set);
        lua_getfenv(W, fn);
        // Removing the function moves its environment down into the place just above env, which is
        // where the globals are expected in either branch.
        lua_remove(W, fn);
    } else {
        lua_pushvalue(W, LUA_GLOBALSINDEX);
    }
    // Names the frame does not have read and write its globals.
    const int globals = lua_gettop(W);
    lua_newtable(W);
    lua_pushvalue(W, globals);
    lua_setfield(W, -2, "__index");
    lua_pushvalue(W, globals);
    lua_setfield(W, -2, "__newindex");
    lua_setmetatable(W, env);
    lua_pop(W, 1);
}

int DebugSession::evalToStack(const std::string& expression, int frameId) {
    lua_State* W = W_ ? W_ : L_;
    const int base = lua_gettop(W);
    // Tried as an expression first, so that x + 1 gives a value. A statement such as x = 1 does
    // not compile with return in front and is loaded as written; a syntax error is reported from
    // that second try.
    std::string asExpression = "return " + expression;
    if (luaL_loadbuffer(W, asExpression.data(), asExpression.size(), "=evaluate") != 0) {
        lua_pop(W, 1);
        if (luaL_loadbuffer(W, expression.data(), expression.size(), "=evaluate") != 0) {
            // Copied before the stack is cut, as Lua may free the string once nothing refers to
            // it.
            std::string message = lua_tostring(W, -1);
            lua_settop(W, base);
            throw std::runtime_error(message);
        }
    }
    pushFrameEnv(W, frameId);
    lua_setfenv(W, -2);
    if (lua_pcall(W, 0, LUA_MULTRET, 0) != 0) {
        std::string message =
            lua_tostring(W, -1) ? lua_tostring(W, -1) : "error object is not a string";
        lua_settop(W, base);
        throw std::runtime_error(message);
    }
    // The results lie from base + 1 upwards, and the caller removes them. On a failure the stack
    // is already back at base when the exception leaves.
    return lua_gettop(W) - base;
}

json DebugSession::evaluate(const std::string& expression, int frameId) {
    lua_State* W = W_ ? W_ : L_;
    // While the game runs there is no values table, yet describe needs one for tables. One is made
    // for this call and dropped again, so the reference sent back is 0.
    const bool temporary = valuesRef_ == LUA_NOREF;
    if (temporary) {
        lua_newtable(W);
        valuesRef_ = luaL_ref(W, LUA_REGISTRYINDEX);
    }
    const int base = lua_gettop(W);
    json result;
    try {
        // Frame 0 does not exist, so an expression evaluated while the game runs sees the globals
        // alone.
        const int n = evalToStack(expression, stopped_ ? frameId : 0);
        std::string text;
        int reference = 0;
        for (int i = 1; i <= n; ++i) {
            json v = describe(W, base + i, "");
            // Several results are joined, as in 1, 2; the first one alone can be opened by the
            // client.
            text += (i > 1 ? ", " : "") + v["value"].get<std::string>();
            if (i == 1) reference = v["variablesReference"];
        }
        result = {{"result", n ? text : "nil"}, {"variablesReference", temporary ? 0 : reference}};
    } catch (...) {
        // Restores the stack and drops the temporary table on the way out, and the exception goes
        // on to become a failed response.
        lua_settop(W, base);
        if (temporary) clearStopView();
        throw;
    }
    lua_settop(W, base);
    if (temporary) clearStopView();
    return result;
}

std::string DebugSession::interpolate(const std::string& message, int frameId) {
    std::string out;
    lua_State* W = W_;
    for (std::size_t i = 0; i < message.size(); ++i) {
        std::size_t close;
        // An opening brace without a closing one is copied as plain text. The expression ends at
        // the first closing brace, so hp={hp} becomes hp=5 when hp is 5.
        if (message[i] != '{' || (close = message.find('}', i)) == std::string::npos) {
            out += message[i];
            continue;
        }
        const int base = lua_gettop(W);
        try {
            int n = evalToStack(message.substr(i + 1, close - i - 1), frameId);
            lua_getglobal(W, "tostring");
            if (n > 0)
                lua_pushvalue(W, base + 1);
            else
                lua_pushnil(W);
            if (lua_pcall(W, 1, 1, 0) == 0 && lua_isstring(W, -1)) out += lua_tostring(W, -1);
        } catch (const std::exception& e) {
            // An expression that fails puts its error in braces into the line, and the rest of the
            // message is still written.
            out += std::string("{") + e.what() + "}";
        }
        lua_settop(W, base);
        // Continues after the closing brace, so the expression's own text is not copied.
        i = close;
    }
    return out;
}

}  // namespace dbg
