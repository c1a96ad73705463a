/*
 * Moves an object along a spline over time, and spaces copies of items along one at creation. Each
 * frame update() hands the frame time to step(), where advance() turns it into progress before the
 * spline is sampled there. progress and goingForward carry the walk between frames.
 */
#include "world/SplineWalker.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace world {

void SplineWalker::advance(float dt) {
    // A pass of no length is over at once (dividing by it would give an infinite or NaN
    // progress and positions).
    if (!(duration > 0.0f)) {
        progress = 1.0f;
        return;
    }
    if (goingForward) {
        progress += dt / duration;
        if (progress > 1.0f) {
            if (mode == SplineWalkerMode::Once) {
                progress = 1.0f;
            } else if (mode == SplineWalkerMode::Loop) {
                progress -= 1.0f;
            } else {
                // Reflects the overshoot: 1.2 becomes 0.8, now heading back.
                progress = 2.0f - progress;
                goingForward = false;
            }
        }
    } else {
        progress -= dt / duration;
        if (progress < 0.0f) {
            progress = -progress;
            goingForward = true;
        }
    }
}

void SplineWalker::step(float dt) {
    advance(dt);
    BezierSpline* s = spline.get();
    // Without a spline the object stays put, though progress has already moved on.
    if (!s) return;
    Vector3 position = s->GetPoint(progress);
    transform().setLocalPosition(position);
    if (lookForward) transform().lookAt(position + s->GetDirection(progress));
}

void SplineWalker::update() {
    step(static_cast<float>(engine().clock().deltaTime()));
}

void SplineDecorator::awake() {
    BezierSpline* s = spline.get();
    if (frequency <= 0 || items.empty() || !s) return;
    float stepSize = static_cast<float>(frequency) * static_cast<float>(items.size());
    // Six slots on an open spline step by 1/5, so the last lands on t = 1; a looped one steps by
    // 1/6 and ends at 5/6. A single slot skips this, which would otherwise lead to a division by
    // zero.
    if (stepSize != 1.0f && !s->loop) stepSize -= 1.0f;
    stepSize = 1.0f / stepSize;
    int k = 0;
    for (int f = 0; f < frequency; ++f) {
        for (const auto& ref : items) {
            // k counts empty items too, so they leave a gap and the others keep their places.
            const float t = static_cast<float>(k++) * stepSize;
            engine::SceneObject* item = ref.get();
            if (!item) continue;
            engine::SceneObject& copy = engine().instantiate(*item);
            Vector3 position = s->GetPoint(t);
            copy.transform().setLocalPosition(position);
            if (lookForward) copy.transform().lookAt(position + s->GetDirection(t));
            copy.transform().setParent(&transform());
        }
    }
}

}  // namespace world
