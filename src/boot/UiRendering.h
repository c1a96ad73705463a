// The UI's pictures: a render camera beside the UI camera that rasterises the toolkit's draw list
// over whatever the scene's cameras drew.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/UiCamera.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraHooks.h"

namespace engine {
class Engine;
}

namespace boot {

// Sits beside a gui::UiCamera. On waking it gives its object a render camera (or takes over the
// one there) that draws after every scene camera, sees no renderers, and hands the renderer the
// UI camera's draw list. The render camera follows the UI camera's size each frame; it clears
// the screen only when no camera drew into the screen before it, so an overlay never shows the
// picture of an earlier frame.
class UiRendering : public engine::Component, public render::CameraListener {
public:
    // Scene cameras use depths around 0; the UI comes last.
    static constexpr float kDepth = 100.0f;

    // Wires the UI camera of the engine's "UI Root" (once); nullptr when there is none.
    static UiRendering* attach(engine::Engine& engine);

    render::Camera* camera() const { return camera_.get(); }

    void awake() override;
    void onDestroy() override;
    void onCameraPreRender(render::Camera& camera) override;

private:
    engine::Ref<gui::UiCamera> ui_;
    engine::Ref<render::Camera> camera_;
};

}  // namespace boot
