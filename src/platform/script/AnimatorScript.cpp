// Animators for scripts: integer parameters (scripts set "aniState" to an animation id), the
// state playing, and entering a state by id.
#include "platform/engine/Animator.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

int currentState(const engine::Animator& a) {
    return a.currentStateId();
}

}  // namespace

void registerAnimator(Registry& r) {
    using engine::Animator;
    r.cls<Animator>("Animator", "Plays an animation controller on its object")
        .base<engine::Component>()
        .component()
        .function<&Animator::setInteger>("SetInteger",
                                         "a:SetInteger(name, v): sets an integer parameter")
        .function<&Animator::getInteger>("GetInteger",
                                         "a:GetInteger(name): the parameter, 0 if none")
        .function<&Animator::play>("Play",
                                   "a:Play(stateId): enters the state now; false if unknown")
        .readOnly<&currentState>("currentState", "The id of the state playing")
        .variable<&Animator::speed>("speed", "Playback speed of every state")
        .end();
}

}  // namespace script
