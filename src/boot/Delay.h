// Hides its scene object when it starts and shows it again after a delay.
#pragma once

#include "platform/engine/Component.h"

namespace boot {

class Delay : public engine::Component {
public:
    float delayTime = 1.0f;  ///< seconds of game time

    void start() override;
};

}  // namespace boot
