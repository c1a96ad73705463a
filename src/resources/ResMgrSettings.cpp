// Directory settings of the resource manager that depend on the engine's directories.
#include "resources/ResMgrSettings.h"

#include "platform/engine/AppInfo.h"

namespace resources {

void ResMgrSettings::FillEngineSettings(const engine::AppInfo& app) {
    editResDataPath = app.streamingAssetsDir() + "/" + abFileDir + "/";
    luaRootPath = app.dataDir() + "/CodeScript/Lua/";
    luaSrcPath = luaRootPath;
    toLuaPath = luaRootPath + kBindingScriptsFolder;
}

}  // namespace resources
