// The authoring tools' start-up: the script host comes first here, unlike the boot sequence.
#include "boot/LuaCallUtil.h"

#include "boot/GameMain.h"
#include "boot/GameMgr.h"
#include "boot/LuaMgr.h"
#include "net/NetMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "resources/ResMgr.h"
#include "resources/SceneMgr.h"

namespace boot {

void LuaCallUtil::Ensure(engine::Engine& e) {
    // This check also ends the recursion: CallFunc below calls Ensure again, and by then the host
    // exists.
    if (!LuaMgr::Instance()) {
        engine::SceneObject& main = e.createObject("LuaMain");
        main.keepAcrossSceneLoads();
        // The host comes first because ResMgr is constructed with its links.
        LuaMgr& created = main.addComponent<LuaMgr>();
        main.addComponent<GameMgr>();
        main.addComponent<resources::ResMgr>(&created.links());
        main.addComponent<net::NetMgr>();
        main.addComponent<resources::SceneMgr>();
        // The engine has no cameras yet, so there is no main camera to keep.
        GameMain::SetTweenDefaults(e);
        // LuaMgr::awake logs a failed start instead of throwing, so the state is checked before
        // the test scripts run.
        if (LuaMgr* host = LuaMgr::Instance(); host && host->lua) {
            host->DoFile("App/Logic/Test/TestMain");
            CallFunc(e, "TestMain.Main");
        }
    }
    // Looked up on every call, so a root created after the host is kept from the next call on.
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
    // An error in the script function propagates to the caller. An empty list therefore means a
    // missing function or one that returned nothing.
    Values results = func.call(args);
    func.release();
    return results;
}

LuaCallUtil::Values LuaCallUtil::DoString(engine::Engine& e, const std::string& str) {
    Ensure(e);
    // Ensure has to run first: without a host there is no state to run the text in.
    return LuaMgr::Instance()->lua->doString(str);
}

LuaMgr* LuaCallUtil::GetLuaManager() {
    return LuaMgr::Instance();
}

}  // namespace boot
