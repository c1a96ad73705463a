/*
 * Turns the change between two frames' accelerometer readings into at most one script call per
 * frame, even when several axes pass the threshold.
 */
#include "world/Acceleration.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"

namespace world {

void Acceleration::update() {
    m_newAcceleration = engine().input().acceleration();
    m_detalAcceleration = m_newAcceleration - m_oldAcceleration;
    m_oldAcceleration = m_newAcceleration;
    const engine::Vector3& d = m_detalAcceleration;
    if ((d.x > m_checkValue || d.y > m_checkValue || d.z > m_checkValue) && luaFun)
        luaFun.tryInvoke();
}

}  // namespace world
