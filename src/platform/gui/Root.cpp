// The UI root's scale.
#include "platform/gui/Root.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace gui {

// Keeps the root object's scale at 2 / contentHeight, so 720 gives about 0.0028. A height set
// before attaching is only stored, and awake applies it later.
void Root::setContentHeight(int h) {
    contentHeight_ = h < 2 ? 2 : h;
    if (attached()) applyScale();
}

void Root::applyScale() {
    const float k = scale();
    transform().setLocalScale({k, k, k});
}

Root* Root::above(const engine::Component& c) {
    for (const engine::Transform* t = &c.transform(); t; t = t->parent())
        if (Root* r = t->sceneObject().getComponent<Root>()) return r;
    return nullptr;
}

}  // namespace gui
