// Each step moves back towards the origin's side: above the origin a coordinate can only fall,
// at or below it only rise.
#include "world/TweenShake.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"

namespace world {

void TweenShake::awake() {
    gui::TweenBase::awake();
    origin = mPosition = transform().localPosition();
}

void TweenShake::onUpdate(float factor, bool finished) {
    if (finished) {
        mPosition = origin;
        transform().setLocalPosition(origin);
        return;
    }
    mRange = range * factor;
    engine::Random& rng = engine().random();
    auto step = [&](float current, float home) {
        return current > home ? rng.range(-mRange, 0.0f) : rng.range(0.0f, mRange);
    };
    mPosition.x += step(mPosition.x, origin.x);
    mPosition.y += step(mPosition.y, origin.y);
    transform().setLocalPosition(mPosition);
}

}  // namespace world
