/*
 * Publishes LuaMgr to scripts as "Tavrin.LuaMgr", so script code can drive the host that runs it.
 * Member functions with plain parameters go to the registry directly. LuaCxCoroutine takes a
 * variant, so it is bound through two adapters, one for seconds and one for an operation, and both
 * end in the same member. GetState is a raw Lua function because it hands out a Lua thread instead
 * of a C++ object.
 */
#include "boot/LuaMgr.h"

#include "boot/BootScript.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"

namespace boot {

namespace {

// A number waits that many seconds of game time.
void cxAfterSeconds(LuaMgr* host, double seconds, script::FunctionRef callBack) {
    host->LuaCxCoroutine(engine::waitSeconds(seconds), std::move(callBack));
}
// Scripts pass a bare pointer; shared_from_this turns it into shared ownership, so the operation
// stays alive while the routine waits. A null `op` becomes an empty shared_ptr in the Wait
// variant.
void cxAfterOperation(LuaMgr* host, engine::AsyncOperation* op, script::FunctionRef callBack) {
    host->LuaCxCoroutine(op ? op->shared_from_this() : nullptr, std::move(callBack));
}
// The state handle scripts get is the state's main thread.
int pushState(lua_State* L) {
    // A call from a coroutine has its own stack, while lua_pushthread pushes onto the main one.
    // The value must move to L, since the returned count of 1 refers to L's stack.
    lua_State* main = script::mainThread(L);
    lua_pushthread(main);
    if (main != L) lua_xmove(main, L, 1);
    return 1;
}

}  // namespace

void registerLuaMgr(script::Registry& r) {
    r.cls<LuaMgr>("Tavrin.LuaMgr", "The script host: runs script files, text and functions")
        .base<engine::Component>()
        .component()
        .function<&LuaMgr::InitStart>("InitStart", "m:InitStart(): starts the state and looper")
        .function<&LuaMgr::StartLooper>("StartLooper", "m:StartLooper(): binds the frame looper")
        .function<&LuaMgr::StartUpdate>(
            "StartUpdate", "m:StartUpdate(): runs UpdateEnter.lua and calls its FirstInit")
        .function<&LuaMgr::DoFile>("DoFile", "m:DoFile(name): runs a script; a list of results")
        .function<&LuaMgr::DoPathFile>(
            "DoPathFile", "m:DoPathFile(path): runs a packed-content file; a list of results")
        .function<&LuaMgr::DoStr>("DoStr", "m:DoStr(text): runs script text; a list of results")
        .function<&LuaMgr::GetFunction>("GetFunction",
                                        "m:GetFunction(path): the function at a dotted path")
        .function<&LuaMgr::GetTable>("GetTable", "m:GetTable(path): the table at a dotted path")
        .function<&LuaMgr::CallFunction>(
            "CallFunction", "m:CallFunction(path, args): its results as a list, or nil")
        .function<&LuaMgr::CallMethod>(
            "CallMethod", "LuaMgr.CallMethod(module, func, args): module.func's results, or nil")
        .rawFunction("GetState", &pushState, "m:GetState(): the state's main thread")
        .function<&LuaMgr::LuaGC>("LuaGC", "m:LuaGC(): a full garbage collection")
        .method<&cxAfterSeconds, &cxAfterOperation>(
            "LuaCxCoroutine", "m:LuaCxCoroutine(seconds or op, f): calls f once the wait is over")
        .staticVariable<&LuaMgr::gInstance>("gInstance", "The host in use (settable)")
        .staticReadOnly<&LuaMgr::Instance>("Instance", "The host in use")
        .end();
}

}  // namespace boot
