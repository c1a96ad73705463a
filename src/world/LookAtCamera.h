// A billboard: turns its object to the main camera's rotation every frame, and draws after the
// ordinary transparent geometry.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace world {

class LookAtCamera : public engine::Component {
public:
    engine::Ref<engine::Transform> cameraT;

    static constexpr int kRenderQueue = 3100;

    void start() override;
    void update() override;
};

}  // namespace world
