// Animators for scripts: integer parameters (scripts set "aniState" to an animation id), the
// state playing, and entering a state by id.
#include "platform/engine/Animator.h"
#include "platform/engine/ControllerAsset.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

int currentState(const engine::Animator& a) {
    return a.currentStateId();
}

// The parameters start again from the controller's defaults; nil stops the animation.
void setController(engine::Animator& a, engine::ControllerAsset* c) {
    a.setController(c ? c->controller() : nullptr);
}

}  // namespace

void registerAnimator(Registry& r) {
    using engine::Animator;
    r.cls<Animator>("Animator", "Plays an animation controller on its object")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&Animator::setInteger>("SetInteger",
                                         "a:SetInteger(name, v): sets an integer parameter")
        .function<&Animator::getInteger>("GetInteger",
                                         "a:GetInteger(name): the parameter, 0 if none")
        .function<&Animator::play>("Play",
                                   "a:Play(stateId): enters the state now; false if unknown")
        .function<&setController>(
            "SetController",
            "a:SetController(controller): plays it from its default state next update")
        .readOnly<&currentState>("currentState", "The id of the state playing")
        .variable<&Animator::speed>("speed", "Playback speed of every state")
        .end();
}

}  // namespace script
