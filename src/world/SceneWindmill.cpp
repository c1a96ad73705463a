/*
 * Turns by vec3 * speed * deltaTime each update: 90 degrees per second gives 1.5 in 1/60 s.
 */
#include "world/SceneWindmill.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace world {

void SceneWindmill::update() {
    const float step = float(engine().clock().deltaTime()) * speed;
    sceneObject().transform().rotate(vec3 * step);
}

}  // namespace world
