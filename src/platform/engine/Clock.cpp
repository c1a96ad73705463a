// Frame timing: measuring or simulating each frame's step and feeding the fixed-step accumulator.
#include "platform/engine/Clock.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace engine {

Clock::Clock() : start_(WallClock::now()), lastFrameWall_(start_) {}

double Clock::wallSeconds() const {
    return std::chrono::duration<double>(WallClock::now() - start_).count();
}

double Clock::realtimeSinceStartup() const {
    return mode_ == ClockMode::FixedStep ? simulatedReal_ : wallSeconds();
}

void Clock::setMode(ClockMode mode) {
    if (mode == mode_) return;
    // Keep real time continuous across the switch.
    if (mode == ClockMode::FixedStep)
        simulatedReal_ = wallSeconds();
    else
        start_ = WallClock::now() - std::chrono::duration_cast<WallClock::duration>(
                                        std::chrono::duration<double>(simulatedReal_));
    lastFrameWall_ = WallClock::now();
    mode_ = mode;
}

void Clock::pace(double frameSeconds) {
    auto due = lastFrameWall_ + std::chrono::duration_cast<WallClock::duration>(
                                    std::chrono::duration<double>(frameSeconds));
    if (started_ && WallClock::now() < due) std::this_thread::sleep_until(due);
}

void Clock::beginFrame() {
    double step;
    if (mode_ == ClockMode::FixedStep) {
        step = frameStep();
        simulatedReal_ += step;
        if (paced_) {
            pace(step);
            lastFrameWall_ = WallClock::now();
        }
    } else {
        if (targetFrameRate_ > 0) pace(1.0 / targetFrameRate_);
        auto now = WallClock::now();
        step = started_ ? std::chrono::duration<double>(now - lastFrameWall_).count() : 0.0;
        lastFrameWall_ = now;
    }
    started_ = true;
    step = std::min(step, maximumDeltaTime_);
    ++frameCount_;
    unscaledDeltaTime_ = step;
    unscaledTime_ += step;
    deltaTime_ = step * timeScale_;
    time_ += deltaTime_;
    accumulator_ += deltaTime_;
}

int Clock::takeFixedSteps() {
    // The accumulator holds game time, so a slower time scale means fewer steps.
    const double step = fixedDeltaTime_;
    // A tiny tolerance so that 0.02-second steps are not lost to rounding of 1/50 sums.
    int steps = static_cast<int>(std::floor(accumulator_ / step + 1e-9));
    if (steps > maxFixedSteps_) {
        steps = maxFixedSteps_;
        accumulator_ = std::fmod(accumulator_, step);
    } else {
        accumulator_ -= steps * step;
    }
    if (accumulator_ < 0) accumulator_ = 0;
    return steps;
}

}  // namespace engine
