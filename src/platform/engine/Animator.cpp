/*
 * Runs a state machine over integer parameters and poses the object from the current state's clip.
 * update() hands the frame's delta to step(), which enters the default state or advances the time,
 * takes at most one transition found by pickTransition(), then samples the clip. Entering a state
 * goes through enter(), which restarts the time before the behaviours run.
 */
#include "platform/engine/Animator.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace engine {

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    params_.clear();
    if (controller_) params_ = {controller_->parameters().begin(), controller_->parameters().end()};
    // current_ keeps its old id; clearing this flag is what makes currentState() give null and the
    // next step() start from the default state.
    entered_ = false;
    time_ = 0.0f;
}

int Animator::getInteger(std::string_view name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0 : it->second;
}

void Animator::setInteger(std::string_view name, int value) {
    auto it = params_.find(name);
    if (it != params_.end()) it->second = value;
}

const AnimatorState* Animator::currentState() const {
    return controller_ && entered_ ? controller_->state(current_) : nullptr;
}

bool Animator::play(int stateId) {
    if (!controller_ || !controller_->state(stateId)) return false;
    enter(stateId);
    return true;
}

void Animator::enter(int stateId) {
    current_ = stateId;
    entered_ = true;
    time_ = 0.0f;
    // Keep the controller alive while behaviours run: one may replace it.
    std::shared_ptr<const AnimatorController> keep = controller_;
    // A behaviour may call play() and enter another state from inside this loop; the remaining
    // behaviours still run, with the original stateId.
    if (const AnimatorState* s = keep->state(stateId))
        for (const auto& b : s->behaviours)
            if (b) b->onStateEnter(*this, stateId);
}

bool Animator::conditionHolds(const AnimatorTransition& t) const {
    if (t.parameter.empty()) return true;
    // A parameter the controller does not have reads as 0, so Equals with threshold 0 holds for
    // it.
    int v = getInteger(t.parameter);
    switch (t.mode) {
        case ConditionMode::Equals:
            return v == t.threshold;
        case ConditionMode::NotEqual:
            return v != t.threshold;
        case ConditionMode::Greater:
            return v > t.threshold;
        case ConditionMode::Less:
            return v < t.threshold;
    }
    return false;
}

const AnimatorTransition* Animator::pickTransition() const {
    const AnimatorState* s = controller_->state(current_);
    // A state without a clip counts as done at once and a looping clip never does; a non-looping
    // clip of length 2 is done from time_ 2 on.
    bool clipDone = s && (!s->clip || (!s->clip->loop() && time_ >= s->clip->length()));
    auto fits = [&](const AnimatorTransition& t) {
        if (!controller_->state(t.to)) return false;
        if (t.hasExitTime && !clipDone) return false;
        return conditionHolds(t);
    };
    for (const AnimatorTransition& t : controller_->transitions())
        if (t.from == current_ && fits(t)) return &t;
    // Without the self check, a condition that stays true would re-enter the playing state each
    // step and hold its time at 0.
    for (const AnimatorTransition& t : controller_->transitions())
        if (t.from == AnimatorTransition::kAnyState &&
            (t.to != current_ || t.canTransitionToSelf) && fits(t))
            return &t;
    return nullptr;
}

void Animator::step(float dt) {
    if (!controller_) return;
    if (!entered_) {
        if (!controller_->state(controller_->defaultState())) return;
        // This step's dt is not added, so the default state starts at time 0.
        enter(controller_->defaultState());
    } else {
        const AnimatorState* s = controller_->state(current_);
        time_ += dt * speed * (s ? s->speed : 1.0f);
    }
    if (const AnimatorTransition* t = pickTransition()) enter(t->to);
    // Behaviours run by enter() may have removed the controller.
    if (!controller_) return;
    if (const AnimatorState* s = controller_->state(current_))
        if (s->clip) s->clip->sample(transform(), time_);
}

void Animator::update() {
    step(static_cast<float>(engine().clock().deltaTime()));
}

}  // namespace engine
