// Shrinks the particle systems of a UI effect on screens narrower than 16:9.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"

namespace ui {

class UIParticleScale : public engine::Component {
public:
    struct ScaleData {
        engine::Ref<engine::SceneObject> transform;
        engine::Vector3 beginScale = engine::Vector3::one();
    };
    std::vector<ScaleData> scaleDatas;

    UIParticleScale() = default;
    UIParticleScale(const UIParticleScale& other) : Component(other) {}

    // Records every particle system's object (inactive ones too) with its local scale.
    void awake() override;
    // Scales them by aspect / (16 / 9) below 16:9, else back to the recorded scale.
    void start() override;
};

}  // namespace ui
