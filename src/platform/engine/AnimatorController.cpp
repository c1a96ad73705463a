/*
 * Keeps states in the order added, one per id, and finds them by a linear scan.
 */
#include "platform/engine/AnimatorController.h"

namespace engine {

void AnimatorController::addState(AnimatorState state) {
    if (!hasDefault_) {
        defaultState_ = state.id;
        hasDefault_ = true;
    }
    for (AnimatorState& s : states_)
        if (s.id == state.id) {
            // Replacing in place keeps the state's position and the ids unique.
            s = std::move(state);
            return;
        }
    states_.push_back(std::move(state));
}

const AnimatorState* AnimatorController::state(int id) const {
    for (const AnimatorState& s : states_)
        if (s.id == id) return &s;
    return nullptr;
}

}  // namespace engine
