// Moves an object's local position toward a target, easing out, then stops.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/script/Delegate.h"

namespace gui {

// Each frame: position = lerp(position, target, 1 - exp(-strength * frame time)); within 0.01
// units it snaps to the target, disables itself and calls onFinished. On an object carrying a
// Panel the clip offset moves against the position, so the clip rectangle stays put in the
// world while the content slides (a spring panel).
class Spring : public engine::Component {
public:
    static constexpr float kDefaultStrength = 8.0f;
    static constexpr float kSnapDistance = 0.01f;

    engine::Vector3 target;
    float strength = kDefaultStrength;
    script::Delegate<void()> onFinished;

    // Gets or adds the spring of `object`, aims it at `target` and enables it.
    static Spring& begin(engine::SceneObject& object, engine::Vector3 target,
                         float strength = kDefaultStrength);

    // One step of `dt` seconds (what update does with the frame time).
    void step(float dt);
    void update() override;
};

}  // namespace gui
