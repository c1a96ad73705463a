// Scene helper for scripts: switch, add (and activate), remove scenes, and the active scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class SceneObject;
class Scene;
}  // namespace engine

namespace resources {

class SceneMgr : public engine::Component {
public:
    ~SceneMgr() override;
    static inline SceneMgr* gInstance = nullptr;
    static SceneMgr* Instance() { return gInstance; }

    // The names go to the engine unchanged; nothing is checked or logged here.
    static void LoadScene(const std::string& sceneName);
    static void AddScene(const std::string& sceneName);
    static void RemoveScene(const std::string& sceneName);
    static std::string GetCurScene();

    // The UI toolkit's draw-call objects (active list, then inactive list) and the move of an
    // object into a scene: AddScene hands them to the added scene. Both are filled by the UI
    // layer; while either is missing that step is skipped.
    struct DrawCallLists {
        std::vector<engine::SceneObject*> active;
        std::vector<engine::SceneObject*> inactive;
    };
    static inline std::function<DrawCallLists()> drawCalls;
    static inline std::function<void(engine::SceneObject&, engine::Scene&)> moveToScene;

    void awake() override;
    void onDestroy() override;
};

}  // namespace resources
