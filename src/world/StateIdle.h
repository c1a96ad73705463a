// State behaviours of the model and camera controllers: reset a parameter on entering a state.
#pragma once

#include "platform/engine/AnimatorController.h"

namespace world {

// Sets "aniState" to 51 (idle) on entry, so the parameter no longer asks for the state.
class StateIdle : public engine::StateBehaviour {
public:
    void onStateEnter(engine::Animator& animator, int stateId) override;
};

// Sets "state" to 0 on entry (camera controllers).
class CameraDefault : public engine::StateBehaviour {
public:
    void onStateEnter(engine::Animator& animator, int stateId) override;
};

}  // namespace world
