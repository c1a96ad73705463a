// Base of long-running work (bundle and asset loads, scene loads) that routines can await.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

class Engine;

// An operation finishes on the main thread (worker threads hand their results over through
// Engine::post first). Completion callbacks and awaiting routines then run in the frame loop's
// routine phase, never inside finish() itself, so a finishing loader is not re-entered.
// Operations that routines await must be owned by a std::shared_ptr (make them with
// std::make_shared) so the pending completion keeps them alive; an operation not owned that
// way runs its callbacks inside finish().
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    using Callback = std::function<void(AsyncOperation&)>;

    explicit AsyncOperation(Engine& engine) : engine_(&engine) {}
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    // 0..1; 1 once done.
    float progress() const { return progress_; }
    // Runs `fn` once the operation is done (in the routine phase; at the next one when already
    // done, so callers see the same ordering either way).
    void onCompleted(Callback fn);
    Engine& engine() const { return *engine_; }

    struct Awaiter {
        AsyncOperation& op;
        bool await_ready() const noexcept { return op.isDone(); }
        void await_suspend(Routine::Handle awaiting);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }

protected:
    void setProgress(float p) { progress_ = p < 0 ? 0 : (p > 1 ? 1 : p); }
    // Marks the operation done (main thread only) and schedules its completion callbacks.
    void finish();

private:
    friend class Engine;
    // Queues the callbacks on the engine, or runs them at once for an operation not owned by
    // a shared pointer.
    void dispatch();
    void runCallbacks();

    Engine* engine_;
    std::vector<Callback> callbacks_;
    float progress_ = 0;
    bool done_ = false;
    bool dispatchQueued_ = false;
};

// An operation a caller finishes by hand: for tests, and for code that needs an awaitable
// completion signal without a subclass of its own.
class ManualOperation : public AsyncOperation {
public:
    using AsyncOperation::AsyncOperation;
    using AsyncOperation::finish;
    using AsyncOperation::setProgress;
};

}  // namespace engine
