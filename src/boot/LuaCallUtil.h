// Start-up and script calls for the authoring tools: builds the managers itself when no script
// host exists yet and runs the tools' test entry instead of the update entry.
#pragma once

#include <string>
#include <vector>

#include "platform/script/Value.h"

namespace engine {
class Engine;
}

namespace boot {

class LuaMgr;

class LuaCallUtil {
public:
    using Values = std::vector<script::Value>;

    /// Without a live script host: an object "LuaMain" surviving scene changes carrying
    /// LuaMgr, GameMgr, ResMgr, NetMgr and SceneMgr (those of this build), the tween defaults,
    /// then "App/Logic/Test/TestMain" and "TestMain.Main". In every case "UI Root" is kept
    /// across scene changes (an error is logged without one).
    static void Ensure(engine::Engine& engine);
    static Values DoLuaFile(engine::Engine& engine, const std::string& luaFile);
    /// Logs "函数找不到 " + funcName and returns an empty list when there is no such function.
    static Values CallFunc(engine::Engine& engine, const std::string& funcName,
                           const Values& args = {});
    static Values DoString(engine::Engine& engine, const std::string& str);
    static LuaMgr* GetLuaManager();
};

}  // namespace boot
