/*
 * Switches the group's objects on or off together, skipping empty references.
 */
#include "world/SceneCtrl.h"

namespace world {

void SceneCtrl::setAll(bool active) {
    for (const engine::Ref<engine::SceneObject>& o : objs)
        if (engine::SceneObject* object = o.get()) object->setActive(active);
}

}  // namespace world
