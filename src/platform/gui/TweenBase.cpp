// Tween timing.
#include "platform/gui/TweenBase.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace gui {

// Turns frame time into tween output: update passes the chosen clock's delta to step, which moves
// factor_ and hands it through sample to the subclass. play keeps factor_, so a tween reversed
// midway heads back from where it stands. resetToBeginning picks its end from direction_, so the
// direction has to be set first.
void TweenBase::play(bool forward) {
    direction_ = forward ? 1 : -1;
    waited_ = 0.0f;
    setEnabled(true);
}

void TweenBase::resetToBeginning() {
    factor_ = direction_ > 0 ? 0.0f : 1.0f;
    waited_ = 0.0f;
}

void TweenBase::sample(float factor, bool finished) {
    onUpdate(animationCurve.evaluate(factor), finished);
}

void TweenBase::update() {
    const engine::Clock& c = engine().clock();
    step(static_cast<float>(ignoreTimeScale ? c.unscaledDeltaTime() : c.deltaTime()));
}

void TweenBase::step(float dt) {
    if (waited_ < delay) {
        waited_ += dt;
        if (waited_ < delay) return;
        // Only time past the delay counts: with delay 0.5, 0.4 already waited and dt 0.2, the
        // factor gets 0.1.
        dt = waited_ - delay;
    }
    const float span = duration > 0 ? duration : 1e-6f;
    factor_ += direction_ * dt / span;
    if (style == TweenStyle::Loop) {
        factor_ -= std::floor(factor_);
    } else if (style == TweenStyle::PingPong) {
        if (factor_ > 1) {
            factor_ = 2 - factor_;
            direction_ = -1;
        } else if (factor_ < 0) {
            factor_ = -factor_;
            direction_ = 1;
        }
    }
    const bool done = style == TweenStyle::Once && (factor_ >= 1 || factor_ <= 0);
    if (!done) return sample(factor_, false);
    factor_ = factor_ >= 1 ? 1.0f : 0.0f;
    sample(factor_, true);
    // Comes before the callback, so an onFinished that calls play leaves the tween enabled.
    setEnabled(false);
    if (onFinished) onFinished();
}

void TweenBase::playGroup(engine::SceneObject& root, int group, bool forward) {
    for (TweenBase* t : root.getComponentsInChildren<TweenBase>(true))
        if (t->tweenGroup == group) t->play(forward);
}

}  // namespace gui
