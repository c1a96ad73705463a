// Owns every running routine and resumes each one at the frame-loop point its wait names.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

class Clock;
class Component;

// Routines live in a slot table (the RoutineHandle is slot + generation). Waiting routines sit
// in one list per wait kind; a stopped routine's entries go stale and are skipped, so stopping
// is O(1) and never touches the lists. Sleeping routines wait in time-ordered heaps, so 10,000
// of them cost nothing per frame until they are due.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock);
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Takes the routine over and runs it at once up to its first wait. `owner` may be null for
    // routines that belong to the engine rather than a component. The handle reads as finished
    // if the routine completed without waiting.
    RoutineHandle start(Component* owner, Routine routine);
    // Stops a routine (and the nested routines it is awaiting); a stopped routine's frame is
    // destroyed. A routine that stops itself runs on to its next wait, then ends there.
    void stop(RoutineHandle handle);
    void stopAll(Component& owner);
    void stopEverything();
    bool running(RoutineHandle handle) const;
    std::size_t count() const { return live_; }

    // Where an exception escaping a routine body is reported (the routine ends).
    void setErrorSink(std::function<void(std::string_view)> sink) { errorSink_ = std::move(sink); }

    // Frame loop side.
    void beginFrame(std::int64_t frame) { frame_ = frame; }
    void resumeFrameWaits();  // next frame, game seconds, real seconds, ready queue
    void resumeEndOfFrame();
    void resumeFixedStep();  // call after each fixed step
    void resumeReady();      // routines woken by completed operations or stopped routines

    // Awaiter side (used by the wait types in Routine.h).
    void park(const Routine::promise_type& p, WaitKind kind, double seconds);
    // Starts `child` as a nested step of the awaiting routine; false when it already finished.
    bool startNested(const Routine::promise_type& parent, Routine::Handle child);
    // Makes `awaiting` resume when `target` ends; false when it is already over.
    bool awaitRoutine(const Routine::promise_type& awaiting, RoutineHandle target);
    // Parks the awaiting routine until someone calls wake() with the returned handle.
    RoutineHandle parkExternal(const Routine::promise_type& awaiting);
    // Wakes a parked routine in the next ready pass (operation completions use this).
    void wake(RoutineHandle handle);
    static RoutineHandle handleOf(const Routine::promise_type& p) { return {p.slot, p.generation}; }

private:
    struct Slot {
        Routine::Handle frame;
        Component* owner = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t ownerIndex = 0;  // position in the owner's routine list
        bool live = false;
        bool running = false;
        bool parked = false;
        bool stopRequested = false;
        RoutineHandle nestedParent;  // resumed when this one finishes, stopped with it
        RoutineHandle nestedChild;   // stopped when this one is stopped
        std::vector<RoutineHandle> waiters;
    };
    struct Timed {
        double due;
        std::uint64_t seq;
        RoutineHandle handle;
        bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct Stamped {
        RoutineHandle handle;
        std::int64_t stamp;
    };

    Slot* find(RoutineHandle h) {
        if (h.slot >= slots_.size()) return nullptr;
        Slot& s = slots_[h.slot];
        return s.live && s.generation == h.generation ? &s : nullptr;
    }
    const Slot* find(RoutineHandle h) const { return const_cast<RoutineScheduler*>(this)->find(h); }
    RoutineHandle allocate(Component* owner, Routine::Handle frame);
    void resume(RoutineHandle h);
    void afterResume(RoutineHandle h);
    void finish(RoutineHandle h, bool completed);
    void release(std::uint32_t slot);
    void pushTimer(std::vector<Timed>& heap, double due, RoutineHandle h);
    void popDue(std::vector<Timed>& heap, double now, std::vector<RoutineHandle>& out);

    const Clock& clock_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::int64_t frame_ = 0;
    std::int64_t fixedStep_ = 0;
    std::uint64_t seq_ = 0;
    std::vector<Stamped> nextFrame_, fixed_;
    std::vector<RoutineHandle> endOfFrame_, ready_;
    // Buffers the passes swap with the wait lists (never touched by resumed routines).
    std::vector<RoutineHandle> dueScratch_, readyScratch_;
    std::vector<Stamped> stampScratch_;
    std::vector<Timed> gameTimers_, realTimers_;
    std::function<void(std::string_view)> errorSink_;
};

}  // namespace engine
