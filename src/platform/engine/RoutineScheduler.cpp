// Routine bookkeeping: slots, wait lists, resumption order and clean stopping.
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"

namespace engine {

RoutineScheduler::RoutineScheduler(const Clock& clock) : clock_(clock) {}

RoutineScheduler::~RoutineScheduler() {
    stopEverything();
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    return find(handle) != nullptr;
}

RoutineHandle RoutineScheduler::allocate(Component* owner, Routine::Handle frame) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.frame = frame;
    s.owner = owner;
    s.live = true;
    s.running = s.parked = s.stopRequested = false;
    s.nestedParent = s.nestedChild = {};
    s.waiters.clear();
    ++live_;
    RoutineHandle h{index, s.generation};
    auto& p = frame.promise();
    p.scheduler = this;
    p.slot = index;
    p.generation = s.generation;
    if (owner) {
        auto& list = owner->rare().routines;
        s.ownerIndex = static_cast<std::uint32_t>(list.size());
        list.push_back(h);
    }
    return h;
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
    Routine::Handle frame = routine.release();
    if (!frame) return {};
    RoutineHandle h = allocate(owner, frame);
    resume(h);
    return running(h) ? h : RoutineHandle{};
}

void RoutineScheduler::resume(RoutineHandle h) {
    Slot* s = find(h);
    if (!s || s->running || s->stopRequested) return;
    s->running = true;
    s->parked = false;
    Routine::Handle frame = s->frame;
    frame.resume();  // may start routines and grow slots_: re-find afterwards
    afterResume(h);
}

void RoutineScheduler::afterResume(RoutineHandle h) {
    Slot* s = find(h);
    if (!s) return;
    s->running = false;
    if (s->stopRequested) {
        finish(h, false);
    } else if (s->frame.done()) {
        if (auto error = s->frame.promise().error; error && errorSink_) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errorSink_(std::string("routine ended by an exception: ") + e.what());
            } catch (...) {
                errorSink_("routine ended by an exception");
            }
        }
        finish(h, true);
    }
}

void RoutineScheduler::finish(RoutineHandle h, bool completed) {
    Slot* s = find(h);
    if (!s) return;
    RoutineHandle parent = s->nestedParent;
    RoutineHandle child = s->nestedChild;
    std::vector<RoutineHandle> waiters = std::move(s->waiters);
    if (Component* owner = s->owner) {
        // Swap-remove by the stored index: a component may own thousands of routines.
        auto& list = owner->rare().routines;
        std::uint32_t at = s->ownerIndex;
        if (at < list.size() && list[at] == h) {
            list[at] = list.back();
            list.pop_back();
            if (at < list.size()) slots_[list[at].slot].ownerIndex = at;
        }
    }
    release(h.slot);
    if (child) stop(child);
    // Routines awaiting this one go on; a completed nested step hands control straight back to
    // its caller, everything else resumes in the next ready pass.
    for (RoutineHandle w : waiters) wake(w);
    if (parent) {
        if (Slot* p = find(parent)) {
            p->nestedChild = {};
            if (completed)
                resume(parent);
            else
                stop(parent);
        }
    }
}

void RoutineScheduler::release(std::uint32_t index) {
    Slot& s = slots_[index];
    Routine::Handle frame = s.frame;
    s.frame = {};
    s.live = false;
    s.owner = nullptr;
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(index);
    --live_;
    // Destroying the frame runs the locals' destructors, which may stop other routines.
    if (frame) frame.destroy();
}

void RoutineScheduler::stop(RoutineHandle handle) {
    Slot* s = find(handle);
    if (!s) return;
    if (s->running) {
        // Cannot destroy a frame that is executing; it ends at its next wait.
        s->stopRequested = true;
        if (s->nestedChild) stop(s->nestedChild);
        return;
    }
    RoutineHandle parent = s->nestedParent;
    s->nestedParent = {};
    finish(handle, false);
    if (parent) stop(parent);
}

void RoutineScheduler::stopAll(Component& owner) {
    // Stopping can stop others owned by the same component; work on a copy.
    std::vector<RoutineHandle> list = owner.rare().routines;
    for (RoutineHandle h : list) stop(h);
}

void RoutineScheduler::stopEverything() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live) stop({i, slots_[i].generation});
    // Frames of routines that were mid-run when asked to stop are released by their resumer;
    // at shutdown nothing is running, so everything is gone here.
}

void RoutineScheduler::park(const Routine::promise_type& p, WaitKind kind, double seconds) {
    RoutineHandle h = handleOf(p);
    Slot* s = find(h);
    if (!s) return;
    s->parked = true;
    switch (kind) {
        case WaitKind::NextFrame:
            nextFrame_.push_back({h, frame_});
            break;
        case WaitKind::GameSeconds:
            if (seconds <= 0)
                nextFrame_.push_back({h, frame_});
            else
                pushTimer(gameTimers_, clock_.time() + seconds, h);
            break;
        case WaitKind::RealSeconds:
            if (seconds <= 0)
                nextFrame_.push_back({h, frame_});
            else
                pushTimer(realTimers_, clock_.realtimeSinceStartup() + seconds, h);
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(h);
            break;
        case WaitKind::FixedStep:
            fixed_.push_back({h, fixedStep_});
            break;
    }
}

void RoutineScheduler::pushTimer(std::vector<Timed>& heap, double due, RoutineHandle h) {
    heap.push_back({due, seq_++, h});
    std::push_heap(heap.begin(), heap.end(), std::greater<>{});
}

void RoutineScheduler::popDue(std::vector<Timed>& heap, double now,
                              std::vector<RoutineHandle>& out) {
    // The tolerance keeps sums of frame steps (0.1 as ten 0.01 steps) from missing their frame.
    while (!heap.empty() && heap.front().due <= now + 1e-9) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>{});
        out.push_back(heap.back().handle);
        heap.pop_back();
    }
}

void RoutineScheduler::resumeFrameWaits() {
    // Collect first, resume after: a resumed routine that waits again lands in a fresh entry
    // for a later frame instead of being picked up by this pass. The buffers are reused from
    // frame to frame, so a steady state allocates nothing.
    std::vector<RoutineHandle>& due = dueScratch_;
    due.clear();
    stampScratch_.clear();
    stampScratch_.swap(nextFrame_);
    for (const Stamped& e : stampScratch_) {
        if (e.stamp < frame_)
            due.push_back(e.handle);
        else
            nextFrame_.push_back(e);  // parked during this very frame: waits for the next one
    }
    popDue(gameTimers_, clock_.time(), due);
    popDue(realTimers_, clock_.realtimeSinceStartup(), due);
    for (RoutineHandle h : due) resume(h);
    resumeReady();
}

void RoutineScheduler::resumeEndOfFrame() {
    std::vector<RoutineHandle>& due = dueScratch_;
    due.clear();
    due.swap(endOfFrame_);
    for (RoutineHandle h : due) resume(h);
}

void RoutineScheduler::resumeFixedStep() {
    stampScratch_.clear();
    stampScratch_.swap(fixed_);
    std::int64_t step = fixedStep_++;
    for (const Stamped& e : stampScratch_) {
        if (e.stamp <= step)
            resume(e.handle);
        else
            fixed_.push_back(e);
    }
}

void RoutineScheduler::resumeReady() {
    while (!ready_.empty()) {
        readyScratch_.clear();
        readyScratch_.swap(ready_);
        for (RoutineHandle h : readyScratch_) resume(h);
    }
}

void RoutineScheduler::wake(RoutineHandle handle) {
    if (Slot* s = find(handle); s && s->parked) ready_.push_back(handle);
}

RoutineHandle RoutineScheduler::parkExternal(const Routine::promise_type& awaiting) {
    RoutineHandle h = handleOf(awaiting);
    if (Slot* s = find(h)) s->parked = true;
    return h;
}

bool RoutineScheduler::startNested(const Routine::promise_type& parent, Routine::Handle child) {
    RoutineHandle ph = handleOf(parent);
    Slot* ps = find(ph);
    if (!ps) {
        child.destroy();
        return false;
    }
    RoutineHandle ch = allocate(ps->owner, child);
    // allocate may have moved slots_: look both up again.
    slots_[ch.slot].nestedParent = ph;
    slots_[ph.slot].nestedChild = ch;
    resume(ch);
    ps = find(ph);
    if (!ps) return true;
    if (running(ch)) {
        ps->parked = true;
        return true;
    }
    // The child finished without waiting (finish() skipped resuming a running parent).
    ps->nestedChild = {};
    return ps->stopRequested;  // a parent asked to stop suspends here and is ended by its resumer
}

bool RoutineScheduler::awaitRoutine(const Routine::promise_type& awaiting, RoutineHandle target) {
    Slot* t = find(target);
    if (!t) return false;
    RoutineHandle self = handleOf(awaiting);
    if (self == target) return false;  // awaiting itself would never end
    t->waiters.push_back(self);
    if (Slot* s = find(self)) s->parked = true;
    return true;
}

// Awaiters.

void WaitAwaiter::await_suspend(Routine::Handle awaiting) {
    auto& p = awaiting.promise();
    p.scheduler->park(p, kind, seconds);
}

bool Routine::NestedAwaiter::await_suspend(Handle awaiting) {
    auto& p = awaiting.promise();
    return p.scheduler->startNested(p, std::exchange(child, {}));
}

bool RoutineHandle::Awaiter::await_suspend(Routine::Handle awaiting) {
    auto& p = awaiting.promise();
    return p.scheduler->awaitRoutine(p, target);
}

}  // namespace engine
