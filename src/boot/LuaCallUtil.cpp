// The authoring tools' start-up: the script host comes first here, unlike the boot sequence.
#include "boot/LuaCallUtil.h"

#include "boot/GameMain.h"
#include "boot/GameMgr.h"
#include "boot/LuaMgr.h"
#include "boot/OptionalManagers.h"
#include "boot/ResourceLinks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace boot {

void LuaCallUtil::Ensure(engine::Engine& e) {
    if (!LuaMgr::Instance()) {
        linkResources();
        engine::SceneObject& main = e.createObject("LuaMain");
        main.keepAcrossSceneLoads();
        main.addComponent<LuaMgr>();
        main.addComponent<GameMgr>();
#ifdef TAVRIN_BOOT_HAS_RESMGR
        main.addComponent<resources::ResMgr>();
#endif
#ifdef TAVRIN_BOOT_HAS_NETMGR
        main.addComponent<net::NetMgr>();
#endif
#ifdef TAVRIN_BOOT_HAS_SCENEMGR
        main.addComponent<resources::SceneMgr>();
#endif
        // The engine has no cameras yet, so there is no main camera to keep.
        GameMain::SetTweenDefaults();
        if (LuaMgr* host = LuaMgr::Instance(); host && host->lua) {
            host->DoFile("App/Logic/Test/TestMain");
            CallFunc(e, "TestMain.Main");
        }
    }
    if (engine::SceneObject* root = e.findObject("UI Root"))
        root->keepAcrossSceneLoads();
    else
        e.log().error("主场景中的UI Root不存在");
}

LuaCallUtil::Values LuaCallUtil::DoLuaFile(engine::Engine& e, const std::string& luaFile) {
    Ensure(e);
    return LuaMgr::Instance()->DoFile(luaFile);
}

LuaCallUtil::Values LuaCallUtil::CallFunc(engine::Engine& e, const std::string& funcName,
                                          const Values& args) {
    Ensure(e);
    script::FunctionRef func = LuaMgr::Instance()->lua->getFunction(funcName, false);
    if (!func) {
        e.log().error("函数找不到 " + funcName);
        return {};
    }
    Values results = func.call(args);
    func.release();
    return results;
}

LuaCallUtil::Values LuaCallUtil::DoString(engine::Engine& e, const std::string& str) {
    Ensure(e);
    return LuaMgr::Instance()->lua->doString(str);
}

LuaMgr* LuaCallUtil::GetLuaManager() {
    return LuaMgr::Instance();
}

}  // namespace boot
