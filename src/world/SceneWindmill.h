// Keeps its object turning at a constant rate about its own axes.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace world {

class SceneWindmill : public engine::Component {
public:
    engine::Vector3 vec3;  // degrees per second about each axis
    float speed = 1;

    void update() override;
};

}  // namespace world
