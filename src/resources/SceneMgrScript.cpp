/*
 * Binds SceneMgr to scripts as Tavrin.SceneMgr; the four functions are static and act through the
 * component that last awoke, so without one the scene changes do nothing and GetCurScene gives an
 * empty text.
 */
#include "resources/SceneMgr.h"

#include "platform/script/Registry.h"
#include "resources/ResourcesScript.h"

namespace resources {

void registerSceneMgr(script::Registry& registry) {
    registry.cls<SceneMgr>("Tavrin.SceneMgr", "Scene changes with their resources")
        .base<engine::Component>()
        .component()
        .function<&SceneMgr::LoadScene>("LoadScene", "SceneMgr.LoadScene(name): replaces the scene")
        .function<&SceneMgr::AddScene>("AddScene", "SceneMgr.AddScene(name): loads one beside it")
        .function<&SceneMgr::RemoveScene>("RemoveScene",
                                          "SceneMgr.RemoveScene(name): unloads an added scene")
        .function<&SceneMgr::GetCurScene>("GetCurScene",
                                          "SceneMgr.GetCurScene(): the current scene's name")
        .end();
}

}  // namespace resources
