/*
 * Lends the world layer access to the script host: script calls are forwarded to LuaCallUtil with
 * the stored engine, while host queries ask LuaMgr::Instance() afresh on each call, so no host
 * pointer is kept here.
 */
#include "boot/WorldHostLinks.h"

#include "boot/GameMain.h"
#include "boot/LuaCallUtil.h"
#include "boot/LuaMgr.h"
#include "platform/engine/Engine.h"

namespace boot {

WorldHostLinks& WorldHostLinks::install(engine::Engine& engine) {
    WorldHostLinks& links = engine.services().emplace<WorldHostLinks>(engine);
    engine.services().provide<world::ScriptHostLinks>(&links);
    return links;
}

bool WorldHostLinks::GameHostRunning() const {
    return LuaMgr::Instance() != nullptr;
}

WorldHostLinks::Values WorldHostLinks::DoToolFile(const std::string& file) {
    return LuaCallUtil::DoLuaFile(engine_, file);
}

WorldHostLinks::Values WorldHostLinks::CallFunc(const std::string& funcName, const Values& args) {
    return LuaCallUtil::CallFunc(engine_, funcName, args);
}

lua_State* WorldHostLinks::State() const {
    LuaMgr* host = LuaMgr::Instance();
    // Null also for a host without a Lua state, so GameHostRunning() does not promise one.
    return host && host->lua ? host->lua->L() : nullptr;
}

void WorldHostLinks::ApplyTweenDefaults() {
    GameMain::SetTweenDefaults(engine_);
}

}  // namespace boot
