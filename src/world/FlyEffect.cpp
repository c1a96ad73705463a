/*
 * Follows a Bezier built by DoStart, one position per update, and deactivates the object once more
 * than total seconds have passed; an optional curve remaps elapsed time to the curve parameter.
 */
#include "world/FlyEffect.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "world/CurveArray.h"

namespace world {

void FlyEffect::DoStart(int, Vector3 from, Vector3 to, Vector3 top, float time) {
    start = engine().clock().time();
    bezier = Bezier(from, to, top, time);
    sceneObject().setActive(true);
}

void FlyEffect::SetCurve(std::span<const float> data) {
    curve = CurveArray::toCurve(data);
}

FlyEffect* FlyEffect::Get(engine::SceneObject& object) {
    if (FlyEffect* f = object.getComponent<FlyEffect>()) return f;
    return &object.addComponent<FlyEffect>();
}

void FlyEffect::update() {
    // Before its first DoStart there is no flight to follow.
    if (!bezier) return;
    const double elapsed = engine().clock().time() - start;
    if (elapsed > total) {
        sceneObject().setActive(false);
        // The remapping lasts for one flight, so SetCurve is needed again before the next; without
        // it the elapsed seconds go to NextPos directly.
        curve.reset();
        return;
    }
    const float e = static_cast<float>(elapsed);
    const float parameter = curve ? curve->evaluate(e) : e;
    transform().setPosition(bezier->NextPos(parameter));
}

}  // namespace world
