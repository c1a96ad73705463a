// Spring motion, panel-aware.
#include "platform/gui/Spring.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/gui/Panel.h"

namespace gui {

// Eases an object's local position to a target and then switches itself off. begin() reuses the
// spring already on the object, so a new call redirects a running motion, and update() feeds frame
// time to step().
Spring& Spring::begin(engine::SceneObject& object, engine::Vector3 target, float strength) {
    Spring* s = object.getComponent<Spring>();
    if (!s) s = &object.addComponent<Spring>();
    s->target = target;
    s->strength = strength;
    s->setEnabled(true);
    return *s;
}

void Spring::update() {
    step(static_cast<float>(engine().clock().deltaTime()));
}

void Spring::step(float dt) {
    engine::Transform& t = transform();
    const engine::Vector3 before = t.localPosition();
    // The exponential makes progress independent of frame rate: strength 8 over 0.1 seconds covers
    // about 55% of the remaining way.
    engine::Vector3 after = engine::Vector3::lerp(before, target, 1.0f - std::exp(-strength * dt));
    const bool arrived = (after - target).magnitude() < kSnapDistance;
    if (arrived) after = target;
    t.setLocalPosition(after);
    if (Panel* p = sceneObject().getComponent<Panel>()) {
        const engine::Vector3 d = after - before;
        p->clipOffset -= engine::Vector2(d.x, d.y);
    }
    if (arrived) {
        // Disabled before the callback, so a callback that begins the spring again leaves it
        // enabled.
        setEnabled(false);
        if (onFinished) onFinished();
    }
}

}  // namespace gui
