// The per-frame looper: raises the scripts' frame events and frees queued script handles.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/script/StateCore.h"

namespace script {

class State;

// A component bound to a State. Each frame, once every component's update (and then late
// update) has run, it raises the start-up script's events: UpdateBeat(deltaTime,
// unscaledDeltaTime), LateUpdateBeat(), and at every fixed step FixedUpdateBeat(step). After the
// frame's events it frees the handles queued for release. Destroying it stops all of that; a
// State closed first only makes it idle.
class Looper : public engine::Component {
public:
    Looper() = default;
    ~Looper() override;
    void bind(State& state);
    void unbind();
    bool bound() const { return state_ != nullptr; }

protected:
    void onDestroy() override { unbind(); }

private:
    bool live() const { return state_ && shared_ && shared_->open; }
    void raise(const char* event, int nargs, double a, double b);

    State* state_ = nullptr;
    std::shared_ptr<ReleaseQueue> shared_;
    std::vector<int> callbacks_;
};

}  // namespace script
