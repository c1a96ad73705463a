// Plays an AnimatorController on its object: holds the parameter values, the current state and
// its time, takes transitions each update and poses the bones with the state's clip.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/AnimatorController.h"
#include "platform/engine/Component.h"

namespace engine {

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller) {
        setController(std::move(controller));
    }

    // Resets the parameters to the controller's defaults; the default state is entered at the
    // next update.
    void setController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    bool hasParameter(std::string_view name) const { return params_.contains(name); }
    // 0 for a parameter the controller does not have (as the engines of this kind do, no error).
    int getInteger(std::string_view name) const;
    // Ignored for a parameter the controller does not have.
    void setInteger(std::string_view name, int value);

    // The state playing, or nullptr before the first update (or without a controller).
    const AnimatorState* currentState() const;
    int currentStateId() const { return current_; }
    // Seconds played in the current state (speed applied).
    float stateTime() const { return time_; }
    // Enters `stateId` at once (behaviours run); false for an unknown id.
    bool play(int stateId);
    float speed = 1.0f;

    void update() override;

    // Runs one step of `dt` seconds: transitions, then the pose. update() calls it with the
    // frame's delta.
    void step(float dt);

private:
    bool conditionHolds(const AnimatorTransition& t) const;
    const AnimatorTransition* pickTransition() const;
    void enter(int stateId);

    std::shared_ptr<const AnimatorController> controller_;
    std::map<std::string, int, std::less<>> params_;
    int current_ = 0;
    bool entered_ = false;
    float time_ = 0.0f;
};

}  // namespace engine
