// The Lua state: libraries, start-up, running scripts, look-ups, handle releases.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/FileService.h"
#include "platform/script/Registry.h"
#include "platform/script/StateCore.h"
#include "platform/script/Value.h"

namespace engine {
class Component;
}

namespace script {

class WaitScheduler;

// Owns one lua_State. Create it, open native libraries, register classes, start() it, then
// run scripts. Main thread only. Errors of scripts run from C++ are thrown as LuaError.
class State {
public:
    struct Options {
        // Members of classes with variables are found by a Lua __index function (which LuaJIT
        // compiles into the caller's trace) instead of a C one (cheaper on the interpreter).
#ifdef TAVRIN_LUAJIT
        bool luaIndex = true;
#else
        bool luaIndex = false;
#endif
        // Name of the layer's start-up script, read through the reader hook by start().
        std::string startupScript = "tavrin.lua";
    };

    State();
    explicit State(Options options);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* L() const {
        return L_;
    }
    const Options& options() const {
        return options_;
    }
    StateCore& core() {
        return *core_;
    }

    void setTop(int top) {
        lua_settop(L_, top);
    }

    // Calls `opener` as the library `name` and records its result in package.loaded[name].
    void openLibrary(const char* name, lua_CFunction opener);
    // LPeg ("lpeg"), the bit library ("bit") and LuaSocket's core ("socket.core").
    void openNativeLibraries();

    // Classes and functions; see Registry.h.
    Registry registry() {
        return Registry(*this);
    }
    // Every registration so far, with its doc (Catalog.h).
    const Catalog& catalog() const {
        return core_->catalog;
    }
    // The names the VM's tables hold for the class or library at `path`, read from the tables
    // themselves (not from the catalog): what scripts can reach. None for an unknown path.
    struct LiveMembers {
        std::vector<std::string> functions;  // function-valued keys of the class table
        std::vector<std::string> variables;  // instance variables, inherited ones included
        std::vector<std::string> statics;    // class variables
    };
    std::optional<LiveMembers> liveMembers(std::string_view path);

    // Installs the module loader (require reads through the file service, "." becoming "/")
    // and runs the start-up script. Call once, after registration.
    void start();
    bool started() const {
        return started_;
    }

    FileService& files() {
        return files_;
    }

    // Runs a script file read through the file service; "cannot open ..." when unreadable.
    std::vector<Value> doFile(std::string_view fileName, bool forcePkg = false);
    // Runs text under a chunk name.
    std::vector<Value> doString(std::string_view text, std::string_view chunkName = "chunk");
    // Loads and runs a byte buffer under a chunk name.
    std::vector<Value> doBuffer(const Bytes& bytes, std::string_view chunkName);

    // Look-ups by dotted global path ("Game.DropEnd"); an empty handle on a miss, which is
    // logged unless `logMiss` is false.
    FunctionRef getFunction(std::string_view path, bool logMiss = true);
    TableRef getTable(std::string_view path, bool logMiss = true);

    // A full garbage collection cycle.
    void collectGarbage();

    // Frees the handles queued for release; the looper calls this after each frame's event.
    void releasePending();
    // Registry references held by handles, queued ones included (leak checks).
    long liveReferences() const {
        return core_->releases->live;
    }

    // Where the layer's messages go (missed look-ups, errors of resumed threads...).
    // Lua's print writes there too, at information level, with the printing script's position
    // as the source (without a log it writes to standard output).
    void setLog(std::function<void(int level, std::string_view text)> log) {
        core_->log = [log = std::move(log)](int level, std::string_view text, std::string_view) {
            log(level, text);
        };
    }
    void setLog(
        std::function<void(int level, std::string_view text, std::string_view source)> log) {
        core_->log = std::move(log);
    }
    // Script errors so far (StateCore::scriptErrors).
    std::uint64_t scriptErrors() const {
        return core_->scriptErrors;
    }

    // The component whose routines run the script-side waits (the script host component).
    void setWaitHost(engine::Component* host);
    WaitScheduler& waits();

    // Disposes the lua_State; handles still held become empty.
    void close();

private:
    void pushTraceback();
    std::vector<Value> runLoaded(int base);

    Options options_;
    std::unique_ptr<StateCore> core_;
    lua_State* L_ = nullptr;
    FileService files_;
    std::unique_ptr<WaitScheduler> waits_;
    bool started_ = false;
};

// A debugger's view of the layer: a script error about to be reported while the failing frames
// are still on `L`'s stack, and a thread the layer resumes (`before` true) or that came back.
struct DebugHooks {
    void (*onScriptError)(lua_State* L, void* data) = nullptr;
    void (*onResume)(lua_State* co, bool before, void* data) = nullptr;
    void* data = nullptr;
};
// The hooks of the State `L` belongs to; an empty DebugHooks removes them.
void setDebugHooks(lua_State* L, const DebugHooks& hooks);
DebugHooks debugHooks(lua_State* L);

// The class registered under that full name ("Tavrin.NetMgr") in L's State, or nullptr.
const ClassInfo* classNamed(lua_State* L, std::string_view fullName);

// The main thread of the State `L` belongs to (L itself, or the thread a coroutine runs on).
lua_State* mainThread(lua_State* L);

// Pushes the value at dotted `path` from the globals (nil when a step is missing).
void pushPath(lua_State* L, std::string_view path);

}  // namespace script
