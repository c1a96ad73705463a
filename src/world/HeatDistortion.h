// Heat distortion: grabs the screen after opaque geometry into the global texture
// "_ScreenPerturbationTexture" that a distortion material samples, and spins its own object.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/Camera.h"

namespace world {

class HeatDistortion : public engine::Component {
public:
    int downSample = 2;
    engine::Ref<render::Camera> m_Cam;

    static constexpr const char* kListName = "Perturbation";
    static constexpr float kDegreesPerSecond = 300.0f;

    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onWillRenderObject() override;

private:
    // Removes every command list from m_Cam (when there is one).
    void clearCommandLists();
};

}  // namespace world
