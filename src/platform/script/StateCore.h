// Per-State bookkeeping reached from any lua_State of that VM (threads included) in one API call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/script/Catalog.h"
#include "platform/script/ClassInfo.h"
#include "platform/script/LuaApi.h"
#include "platform/script/PtrMap.h"

namespace engine {
class Engine;
}

namespace script {

class State;
class Registry;
struct ClassRuntime;
struct BindInfo;
class DelegateCache;

// Registry references waiting for the next safe point. Shared with the handles, so a handle
// that outlives its State only finds the queue closed and does nothing.
struct ReleaseQueue {
    std::vector<int> pending;
    bool open = true;
    long live = 0;              // references made minus references freed, for leak checks
    lua_State* L = nullptr;     // the main thread, while open
    int tracebackRef = kNoRef;  // the message handler every protected call uses
};

// The allocator user data of every State points here (lua_getallocf), which makes the State
// reachable from a binding without a registry look-up or an upvalue.
struct StateCore {
    lua_Alloc baseAlloc = nullptr;
    void* baseUd = nullptr;
    State* owner = nullptr;
    lua_State* L = nullptr;
    std::shared_ptr<ReleaseQueue> releases = std::make_shared<ReleaseQueue>();
    std::vector<ClassRuntime*> classes;                    // by ClassInfo::id
    std::vector<std::unique_ptr<ClassRuntime>> libraries;  // static-only tables
    std::unordered_map<int, int> objectCache;              // engine instance id -> registry ref
    std::unordered_map<std::type_index, const ClassInfo*> byType;  // registered types
    std::vector<std::function<void(Registry&)>> preloads;          // by preload index
    int indexFactoryRef = kNoRef;  // makes the Lua __index / __newindex functions
    std::shared_ptr<DelegateCache> delegates;
    engine::Engine* engine = nullptr;                        // set by bindEngine
    std::unordered_map<const void*, ClassRuntime*> byTable;  // class table -> runtime
    std::unordered_map<std::string, ClassRuntime*> byName;   // full name -> runtime
    // 0 info, 1 warning, 2 error; `source` is a script position ("Game.lua:12") or empty.
    std::function<void(int level, std::string_view text, std::string_view source)> log;
    // Script errors that reached the layer: failed protected calls (counted once however many
    // calls they unwind through) and failed resumes of waiting threads.
    std::uint64_t scriptErrors = 0;
    Catalog catalog;  // every registration's names and docs
    // A debugger's view of the layer: a script error about to be reported while the failing
    // frames are still on `L`'s stack, and a thread the layer resumes (`before` true) or that
    // came back (false). Unset, they cost one test.
    void (*onScriptError)(lua_State* L, void* data) = nullptr;
    void (*onResume)(lua_State* co, bool before, void* data) = nullptr;
    void* debugData = nullptr;

    StateCore();
    ~StateCore();  // deletes the class runtimes
    StateCore(const StateCore&) = delete;
    StateCore& operator=(const StateCore&) = delete;

    static StateCore* of(lua_State* L) {
        void* ud = nullptr;
        lua_getallocf(L, &ud);
        return static_cast<StateCore*>(ud);
    }
    ClassRuntime* runtime(const ClassInfo* cls) const {
        return cls->id < static_cast<int>(classes.size()) ? classes[cls->id] : nullptr;
    }
    // The runtime of `cls`, or of its nearest registered base; nullptr when none is registered.
    ClassRuntime* nearestRuntime(const ClassInfo* cls) const;
    void info(std::string_view text, std::string_view source = {}) const {
        if (log) log(0, text, source);
    }
    void warning(std::string_view text) const {
        if (log) log(1, text, {});
    }
    void error(std::string_view text) const {
        if (log) log(2, text, {});
    }
};

// The per-State side of a registered class.
struct ClassRuntime {
    struct Var {
        lua_CFunction get = nullptr;
        lua_CFunction set = nullptr;
    };
    ClassRuntime();
    ~ClassRuntime();
    const ClassInfo* cls = nullptr;  // nullptr for library tables
    std::string path;                // dotted script path, "Tavrin.NetMgr" or "Clock"
    int metatableRef = kNoRef;       // instances
    int tableRef = kNoRef;           // the script-visible class table
    int gettersRef = kNoRef;         // name -> getter, also anchors the interned names used as keys
    int settersRef = kNoRef;
    PtrMap<Var> vars;     // instance variables by interned name
    PtrMap<Var> statics;  // class variables by interned name
    std::vector<std::unique_ptr<BindInfo>> infos;
};

// Loads the maker of the Lua-side __index / __newindex functions (State creation).
void installIndexFactory(lua_State* L, StateCore& core);

// Drops cached userdata of engine objects that are gone; at most `budget` entries looked at.
void sweepObjectCache(StateCore& core, std::size_t budget);

}  // namespace script
