// A test panel: immediate-mode buttons that load the battle-front window and play its tweens.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class Engine;
}

namespace ui {

class VexaTest2 : public engine::Component {
public:
    bool updated = false;  // set at the first frame; not read

    VexaTest2() = default;
    VexaTest2(const VexaTest2& other) : Component(other) {}

    // The window every panel of an engine shares (empty until "加载UI" loaded it).
    engine::SceneObject* window() const { return window(engine()); }
    static engine::SceneObject* window(engine::Engine& e);
    static void setWindow(engine::Engine& e, engine::SceneObject* w);

    void update() override { updated = true; }
    void onGUI() override;

    // The buttons' actions.
    void LoadUI();
    void ShowAnimation();
    void HideUI();
    void NextLayer();
    void Win();

private:
    engine::SceneObject* child(const char* name) const;
};

}  // namespace ui
