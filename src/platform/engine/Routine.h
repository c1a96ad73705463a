// Resumable routines: C++20 coroutines stepped by the frame loop, and the waits they can await.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class AsyncOperation;
class RoutineScheduler;

// Names a started routine; generation-checked like Ref, so it reads as finished once the
// routine completed or was stopped. Awaiting a handle waits until that routine is over.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;

    struct Awaiter;
    Awaiter operator co_await() const;
};

// The coroutine type. A function returning Routine does nothing until started with
// Component::startRoutine (or Engine::startRoutine); it then runs at once up to its first wait.
// Inside a routine, `co_await otherRoutine()` runs the other one as a nested step: the caller
// resumes when it finishes, and stopping the caller stops it too.
// Pass state as parameters (they are copied into the routine's frame); a lambda's captures
// live in the closure object, which is usually gone by the time the routine resumes.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    explicit operator bool() const { return bool(handle_); }
    // Hands the coroutine frame over (to the scheduler); the Routine becomes empty.
    Handle release() { return std::exchange(handle_, {}); }

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle awaiting);
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{release()}; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct RoutineHandle::Awaiter {
    RoutineHandle target;
    bool await_ready() const noexcept { return !target; }
    bool await_suspend(Routine::Handle awaiting);
    void await_resume() const noexcept {}
};
inline RoutineHandle::Awaiter RoutineHandle::operator co_await() const {
    return Awaiter{*this};
}

enum class WaitKind : std::uint8_t { NextFrame, GameSeconds, RealSeconds, EndOfFrame, FixedStep };

// What the wait functions below return; only meaningful inside a Routine.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle awaiting);
    void await_resume() const noexcept {}
};

// Resumes in the routine phase of the next frame.
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame};
}
// Resumes in the first routine phase at which game time has advanced by `seconds` (scaled).
// A wait of 0 or less lasts until the next frame.
inline WaitAwaiter waitSeconds(double seconds) {
    return {WaitKind::GameSeconds, seconds};
}
// As waitSeconds, measured in real time (unaffected by the time scale).
inline WaitAwaiter waitRealSeconds(double seconds) {
    return {WaitKind::RealSeconds, seconds};
}
// Resumes at the end of the current frame (after rendering and GUI events).
inline WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame};
}
// Resumes right after the next fixed step.
inline WaitAwaiter nextFixedStep() {
    return {WaitKind::FixedStep};
}

}  // namespace engine
