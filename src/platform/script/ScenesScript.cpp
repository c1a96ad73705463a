/*
 * Publishes scene loading as a table of static functions and variables. Member pointers run on the
 * manager that scenesOf finds from the calling state at each use, while free functions take the
 * state and look the manager up themselves.
 */
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

#include "platform/engine/Engine.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

using engine::SceneLoadMode;
using engine::SceneManager;

SceneManager& scenesOf(lua_State* L) {
    return boundEngine(L).scenes();
}
// Second overload of Load: Load("Cave", true) keeps additive mode, and Load("Cave", false) equals
// the one-argument form.
bool loadAdditive(lua_State* L, std::string_view name, bool additive) {
    return scenesOf(L).loadScene(name, additive ? SceneLoadMode::Additive : SceneLoadMode::Single);
}
std::string activeName(lua_State* L) {
    return scenesOf(L).activeScene().name();
}

}  // namespace

void registerScenes(Registry& r) {
    r.service<&scenesOf>("Scenes", "Loading and unloading scenes")
        .function<script::defaults<&SceneManager::loadScene, SceneLoadMode::Single>, &loadAdditive>(
            "Load", "Scenes.Load(name[, additive]): loads a scene; false when unknown")
        .function<&SceneManager::unloadScene>("Unload",
                                              "Scenes.Unload(name): unloads an additive scene")
        .staticReadOnly<&activeName>("activeName", "The active scene's name")
        .staticReadOnly<&SceneManager::sceneCount>("count", "The number of loaded scenes")
        .end();
}

}  // namespace script
