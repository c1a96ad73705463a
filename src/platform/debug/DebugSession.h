// The script debugger's engine on the Lua debug hooks: breakpoints, stepping, pauses, stops on
// script errors, and the view of a stopped VM (frames across coroutines, scopes, variables,
// evaluation). Main thread only; the protocol front end (DapServer) drives it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/script/LuaApi.h"

namespace dbg {

struct Breakpoint {
    int id = 0;
    int line = 0;
    std::string condition;     // stop only when this expression is true in the frame
    std::string hitCondition;  // "N" / ">= N" / "> N" / "== N" / "% N" on the hit count
    std::string logMessage;    // log point: print this ({expressions} filled in), never stop
    int hits = 0;
};

class DebugSession {
public:
    // What the front end is told and asked while the VM is stopped.
    struct FrontEnd {
        virtual ~FrontEnd() = default;
        // The VM stopped ("breakpoint", "step", "pause", "exception").
        virtual void stopped(const std::string& reason, const std::string& text) = 0;
        // A log point's line.
        virtual void output(const std::string& text) = 0;
        // Serves requests until one resumes the VM (or the client is gone).
        virtual void serveWhileStopped() = 0;
    };

    DebugSession(lua_State* L, FrontEnd& frontEnd);
    ~DebugSession();
    DebugSession(const DebugSession&) = delete;
    DebugSession& operator=(const DebugSession&) = delete;

    // Replaces the breakpoints of one script ("App/Logic/Hero.lua", or a path ending in it).
    void setBreakpoints(const std::string& path, std::vector<Breakpoint> breakpoints);
    void setStopOnError(bool on) { stopOnError_ = on; }
    void pause();

    enum class Resume { Continue, StepIn, StepOver, StepOut };
    // While stopped: how to go on when the front end's serveWhileStopped returns.
    void resume(Resume how);
    bool isStopped() const { return stopped_; }
    // Ends everything: no breakpoints, no stepping, hooks off, the VM goes on.
    void detach();

    // The view of the stopped VM (DAP shapes). Frame ids and variable references hold until
    // the VM goes on.
    nlohmann::json stackTrace();
    nlohmann::json scopes(int frameId);
    nlohmann::json variables(int reference);
    // Evaluates in a frame (0: the globals); throws std::runtime_error with the Lua message.
    nlohmann::json evaluate(const std::string& expression, int frameId);

private:
    struct Frame {
        lua_State* thread;
        int level;
    };
    struct Scope {
        enum Kind { Locals, Upvalues, Globals, Value } kind;
        int frame = 0;     // Locals / Upvalues
        int valueRef = 0;  // Value: index in the values table
    };
    struct SourceInfo {
        std::string name;
        std::string chunk;  // the chunk name as Lua gives it ("@App/Logic/Hero.lua")
        const std::vector<Breakpoint>* breakpoints = nullptr;
    };

    static void hookThunk(lua_State* L, lua_Debug* ar);
    static void errorThunk(lua_State* L, void* data);
    static void resumeThunk(lua_State* co, bool before, void* data);
    void onHook(lua_State* L, lua_Debug* ar);
    void onLine(lua_State* L, lua_Debug* ar);
    void onError(lua_State* L);

    const SourceInfo& sourceOf(const lua_Debug& ar);
    bool functionHasBreakpoint(lua_Debug& ar);
    bool frameHasBreakpoint(lua_State* L, int level);
    void refreshMask(lua_State* L);
    void setMask(lua_State* L, int mask);
    void applyToAllThreads();
    Breakpoint* breakpointAt(lua_State* L, lua_Debug* ar);
    bool shouldStop(lua_State* L, Breakpoint& bp);
    bool stepDone(lua_State* L, lua_Debug* ar);
    int depth(lua_State* L);

    void stop(lua_State* L, int firstLevel, const std::string& reason, const std::string& text);
    void collectFrames(lua_State* L, int firstLevel);
    void clearStopView();
    int addScope(Scope scope);
    int keepValue(lua_State* L, int index);
    nlohmann::json describe(lua_State* L, int index, const std::string& name);
    void pushFrameEnv(lua_State* L, int frameId);
    // Runs `expression` in the frame's scope; leaves the results on W_ above `base`.
    int evalToStack(const std::string& expression, int frameId);
    std::string interpolate(const std::string& message, int frameId);

    lua_State* L_;            // the main thread
    lua_State* W_ = nullptr;  // the thread the stopped view works on
    FrontEnd& frontEnd_;
    std::map<std::string, std::vector<Breakpoint>> breakpoints_;
    std::unordered_map<const void*, SourceInfo> sources_;
    std::vector<bool> anyLine_;  // lines that hold a breakpoint in any script
    int nextBreakpointId_ = 1;
    bool stopOnError_ = false;
    bool pauseRequested_ = false;
    Resume stepping_ = Resume::Continue;
    lua_State* stepThread_ = nullptr;
    int stepDepth_ = 0;
    bool stopped_ = false;
    bool inStop_ = false;
    int mask_ = 0;
    std::vector<lua_State*> resumed_;  // threads the layer or scripts are resuming, innermost last
    std::vector<Frame> frames_;
    std::vector<Scope> scopes_;
    int valuesRef_ = LUA_NOREF;  // table of values shown as expandable variables
    int nextValue_ = 1;
};

}  // namespace dbg
