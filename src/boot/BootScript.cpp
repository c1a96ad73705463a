// Registration tables of the boot classes, members in the order of the script API listing.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "boot/CallCSharp.h"
#include "boot/Delay.h"
#include "boot/GameMgr.h"
#include "boot/LuaComponent.h"
#include "boot/LuaMgr.h"
#include "boot/ScriptRegistration.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Engine.h"
#include "platform/script/Registry.h"
#include "platform/script/StateCore.h"

namespace boot {

namespace {

using Values = std::vector<script::Value>;

// ---- GameMgr ----
GameMgr* gameMgrInstance() {
    return GameMgr::Instance();
}
void setGameMgrInstance(GameMgr* m) {
    GameMgr::gInstance = m;
}
std::string appName() {
    return GameMgr::AppName;
}
std::string basicVersion() {
    return GameMgr::BasicVersion;
}

// ---- LuaMgr ----
LuaMgr* luaMgrInstance() {
    return LuaMgr::Instance();
}
void setLuaMgrInstance(LuaMgr* m) {
    LuaMgr::gInstance = m;
}
// A number waits that many seconds of game time.
void cxAfterSeconds(LuaMgr* host, double seconds, script::FunctionRef callBack) {
    host->LuaCxCoroutine(engine::waitSeconds(seconds), std::move(callBack));
}
void cxAfterOperation(LuaMgr* host, engine::AsyncOperation* op, script::FunctionRef callBack) {
    host->LuaCxCoroutine(op ? op->shared_from_this() : nullptr, std::move(callBack));
}
// The state handle scripts get is the state's main thread.
int pushState(lua_State* L) {
    lua_State* main = script::StateCore::of(L)->L;
    lua_pushthread(main);
    if (main != L) lua_xmove(main, L, 1);
    return 1;
}

}  // namespace

void registerBootClasses(script::Registry& r, engine::Engine&) {
    // Global level first.
    /// CallCSharp.BTCameraTime(time): hands the battle camera editor its camera time.
    r.cls<CallCSharp>("CallCSharp")
        .function<&CallCSharp::BTCameraTime>("BTCameraTime")
        .constructor<>()
        .end();
    /// Delay (component): hides its object when it starts, shows it after delayTime seconds.
    r.cls<Delay>("Delay")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&Delay::delayTime>("delayTime")
        .end();

    // Then the module of the core managers.
    /// Tavrin.GameMgr: SetAppTable(t), SetInitArgs(f) (all four switches or an error),
    /// GetLocalVersion(), GetCurPlatform(), GetSysLanguage(), Log/LogWarning/LogError(text).
    r.cls<GameMgr>("Tavrin.GameMgr")
        .base<engine::Component>()
        .component()
        .function<&GameMgr::GetLocalVersion>("GetLocalVersion")
        .function<&GameMgr::SetAppTable>("SetAppTable")
        .function<&GameMgr::SetInitArgs>("SetInitArgs")
        .function<&GameMgr::GetCurPlatform>("GetCurPlatform")
        .function<&GameMgr::Log>("Log")
        .function<&GameMgr::LogWarning>("LogWarning")
        .function<&GameMgr::LogError>("LogError")
        .function<&GameMgr::GetSysLanguage>("GetSysLanguage")
        .staticReadOnly<&appName>("AppName")
        .staticReadOnly<&basicVersion>("BasicVersion")
        .staticProperty<&gameMgrInstance, &setGameMgrInstance>("gInstance")
        .staticReadOnly<&gameMgrInstance>("Instance")
        .end();
    /// Tavrin.LuaComponent: Add(go, t) attaches t and calls t:Awake(go); Get(go, mt) finds the
    /// table whose metatable is mt; `table` of a component instance.
    r.cls<LuaComponent>("Tavrin.LuaComponent")
        .base<engine::Component>()
        .component()
        .function<&LuaComponent::Add>("Add")
        .function<&LuaComponent::Get>("Get")
        .variable<&LuaComponent::table>("table")
        .end();
    /// Tavrin.LuaMgr: Instance:DoFile/DoStr/DoPathFile(...) -> list of results,
    /// CallMethod(module, func, args) -> list or nil, Instance:LuaCxCoroutine(seconds or an
    /// AsyncOperation, callback), GetState() -> the state's main thread.
    r.cls<LuaMgr>("Tavrin.LuaMgr")
        .base<engine::Component>()
        .component()
        .function<&LuaMgr::InitStart>("InitStart")
        .function<&LuaMgr::StartLooper>("StartLooper")
        .function<&LuaMgr::StartUpdate>("StartUpdate")
        .function<&LuaMgr::DoFile>("DoFile")
        .function<&LuaMgr::DoPathFile>("DoPathFile")
        .function<&LuaMgr::DoStr>("DoStr")
        .function<&LuaMgr::GetFunction>("GetFunction")
        .function<&LuaMgr::GetTable>("GetTable")
        .function<&LuaMgr::CallFunction>("CallFunction")
        .function<&LuaMgr::CallMethod>("CallMethod")
        .rawFunction("GetState", &pushState)
        .function<&LuaMgr::LuaGC>("LuaGC")
        .method<&cxAfterSeconds, &cxAfterOperation>("LuaCxCoroutine")
        .staticProperty<&luaMgrInstance, &setLuaMgrInstance>("gInstance")
        .staticReadOnly<&luaMgrInstance>("Instance")
        .end();
}

}  // namespace boot
