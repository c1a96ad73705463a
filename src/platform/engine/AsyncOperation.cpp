// Completion hand-over of asynchronous operations into the frame loop.
#include "platform/engine/AsyncOperation.h"

#include "platform/engine/Engine.h"

namespace engine {

void AsyncOperation::onCompleted(Callback fn) {
    if (!fn) return;
    callbacks_.push_back(std::move(fn));
    if (done_ && !dispatchQueued_) dispatch();
}

void AsyncOperation::finish() {
    if (done_) return;
    done_ = true;
    progress_ = 1;
    dispatch();
}

void AsyncOperation::dispatch() {
    if (auto self = weak_from_this().lock()) {
        dispatchQueued_ = true;
        engine_->queueCompletion(std::move(self));
    } else {
        runCallbacks();
    }
}

void AsyncOperation::runCallbacks() {
    dispatchQueued_ = false;
    // Callbacks may register further callbacks; those run in this pass as well.
    for (std::size_t i = 0; i < callbacks_.size(); ++i) {
        Callback fn = std::move(callbacks_[i]);
        fn(*this);
    }
    callbacks_.clear();
}

void AsyncOperation::Awaiter::await_suspend(Routine::Handle awaiting) {
    auto& p = awaiting.promise();
    RoutineScheduler* scheduler = p.scheduler;
    RoutineHandle h = scheduler->parkExternal(p);
    // The handle is generation-checked: a routine stopped meanwhile is simply not woken.
    op.onCompleted([scheduler, h](AsyncOperation&) { scheduler->wake(h); });
}

}  // namespace engine
