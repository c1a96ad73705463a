// Animation controllers for scripts: loaded from a bundle like any asset, handed to an Animator.
#include "platform/engine/ControllerAsset.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

int stateCount(const engine::ControllerAsset& c) {
    return static_cast<int>(c.controller()->states().size());
}

int defaultState(const engine::ControllerAsset& c) {
    return c.controller()->defaultState();
}

}  // namespace

void registerControllerAsset(Registry& r) {
    r.cls<engine::ControllerAsset>("AnimatorController",
                                   "Parameters, states and transitions an Animator plays")
        .base<engine::Asset>()
        .readOnly<&stateCount>("stateCount", "The number of states")
        .readOnly<&defaultState>("defaultState", "The id of the state entered first")
        .end();
}

}  // namespace script
