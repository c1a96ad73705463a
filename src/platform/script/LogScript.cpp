/*
 * Gives scripts Info, Warning and Error on the log of the engine bound to their Lua state; logOf
 * looks it up from the state, so no log pointer is kept here.
 */
#include "platform/engine/Log.h"

#include "platform/engine/Engine.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {
engine::Log& logOf(lua_State* L) {
    return boundEngine(L).log();
}
}  // namespace

void registerLog(Registry& r) {
    using engine::Log;
    r.service<&logOf>("Log", "The engine's log")
        .function<&Log::info>("Info", "Log.Info(text): an information line")
        .function<&Log::warning>("Warning", "Log.Warning(text): a warning line")
        .function<&Log::error>("Error", "Log.Error(text): an error line")
        .end();
}

}  // namespace script
