// The scene helper's four functions over the engine's scene manager.
#include "resources/SceneMgr.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace resources {

SceneMgr::~SceneMgr() {
    // The test matters when a second component has awoken since: gInstance then points to that one
    // and must survive the end of this one.
    if (gInstance == this) gInstance = nullptr;
}

void SceneMgr::awake() {
    // The last component to awake wins; an earlier one stays alive but the static functions no
    // longer go through it.
    gInstance = this;
}

void SceneMgr::onDestroy() {
    if (gInstance == this) gInstance = nullptr;
}

void SceneMgr::LoadScene(const std::string& sceneName) {
    if (SceneMgr* m = gInstance)
        m->engine().scenes().loadScene(sceneName, engine::SceneLoadMode::Single);
}

void SceneMgr::AddScene(const std::string& sceneName) {
    SceneMgr* m = gInstance;
    if (!m) return;
    engine::SceneManager& scenes = m->engine().scenes();
    scenes.loadScene(sceneName, engine::SceneLoadMode::Additive);
    // The lookup relies on the scene being known under this same name right after loadScene
    // returns; otherwise nothing is activated or moved.
    engine::Scene* scene = scenes.getSceneByName(sceneName);
    if (!scene) return;
    scenes.setActiveScene(*scene);
    // Calling an empty std::function would throw, so both hooks are tested first.
    if (!drawCalls || !moveToScene) return;
    DrawCallLists lists = drawCalls();
    for (engine::SceneObject* o : lists.active)
        if (o) moveToScene(*o, *scene);
    for (engine::SceneObject* o : lists.inactive)
        if (o) moveToScene(*o, *scene);
}

void SceneMgr::RemoveScene(const std::string& sceneName) {
    if (SceneMgr* m = gInstance) m->engine().scenes().unloadScene(sceneName);
}

std::string SceneMgr::GetCurScene() {
    SceneMgr* m = gInstance;
    return m ? m->engine().scenes().activeScene().name() : std::string();
}

}  // namespace resources
