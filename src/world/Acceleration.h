// Tells a script when the phone is jolted: an axis of the accelerometer reading rises by more
// than a threshold from one frame to the next.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/script/Reference.h"

namespace world {

class Acceleration : public engine::Component {
public:
    float m_checkValue = 0.8f;  // in multiples of gravity
    engine::Vector3 m_newAcceleration;
    engine::Vector3 m_oldAcceleration;  // last frame's reading, (0, 0, 0) at first
    engine::Vector3 m_detalAcceleration;
    script::FunctionRef luaFun;

    void SetLuaFun(script::FunctionRef f) { luaFun = std::move(f); }
    void SetAccelerationValue(float v) { m_checkValue = v; }

    // Only rises count (a signed comparison), on every frame they happen: no hold-off.
    void update() override;
    void onDestroy() override { luaFun = {}; }
};

}  // namespace world
