/*
 * Each hook writes one integer animator parameter and ignores the state id, so every state
 * carrying the behaviour resets alike.
 */
#include "world/StateIdle.h"

#include "platform/engine/Animator.h"
#include "world/AnimationIds.h"

namespace world {

void StateIdle::onStateEnter(engine::Animator& animator, int) {
    animator.setInteger(AnimationNames::argState, AnimationIds::idle);
}

void CameraDefault::onStateEnter(engine::Animator& animator, int) {
    animator.setInteger("state", 0);
}

}  // namespace world
