// An animation controller: integer parameters, states by id with clips and state behaviours,
// and transitions on parameter conditions. Shared by every Animator that plays it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/TransformClip.h"

namespace engine {

class Animator;

// Code attached to a controller state; the Animator calls it when the state is entered.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void onStateEnter(Animator& /*animator*/, int /*stateId*/) {}
};

struct AnimatorState {
    int id = 0;
    std::string name;
    std::shared_ptr<const TransformClip> clip;  // may be empty: a state that only waits
    float speed = 1.0f;
    std::vector<std::shared_ptr<StateBehaviour>> behaviours;
};

enum class ConditionMode { Equals, NotEqual, Greater, Less };

struct AnimatorTransition {
    static constexpr int kAnyState = -0x7fffffff;
    int from = kAnyState;  // a state id, or kAnyState
    int to = 0;
    // Condition on one integer parameter; an empty name means no condition.
    std::string parameter;
    ConditionMode mode = ConditionMode::Equals;
    int threshold = 0;
    // Only once the state's clip has played to its end (non-looping clips).
    bool hasExitTime = false;
    // Transitions from any state are not taken into the state already playing unless set.
    bool canTransitionToSelf = false;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void addParameter(std::string name, int defaultValue = 0) {
        parameters_[std::move(name)] = defaultValue;
    }
    const std::map<std::string, int, std::less<>>& parameters() const { return parameters_; }
    // The first state added is the default state unless set.
    void addState(AnimatorState state);
    void setDefaultState(int id) { defaultState_ = id; }
    int defaultState() const { return defaultState_; }
    const AnimatorState* state(int id) const;
    const std::vector<AnimatorState>& states() const { return states_; }
    // Transitions are tried in the order added: the state's own first, then those from any state.
    void addTransition(AnimatorTransition t) { transitions_.push_back(std::move(t)); }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }

private:
    std::string name_;
    std::map<std::string, int, std::less<>> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = 0;
    bool hasDefault_ = false;
};

}  // namespace engine
