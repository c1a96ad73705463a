// Game and real time, the fixed-step accumulator and the frame pacing mode.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

enum class ClockMode {
    // Each frame advances exactly 1/targetFrameRate and nothing sleeps (unless paced): runs are
    // reproducible.
    FixedStep,
    // Frames are paced by the wall clock (sleeping to meet the target frame rate, if any).
    RealTime,
};

// All times are seconds. During a fixed step, time() and deltaTime() answer with the fixed-step
// values, so code shared by update and fixed update reads the right clock.
class Clock {
public:
    Clock();

    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    double timeScale() const { return timeScale_; }
    // Negative scales are taken as 0 (time never runs backwards).
    void setTimeScale(double scale) { timeScale_ = scale > 0 ? scale : 0; }

    double unscaledTime() const { return unscaledTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double fixedTime() const { return fixedTime_; }
    double fixedDeltaTime() const { return fixedDeltaTime_; }
    // Game-time length of one fixed step. Values <= 0 are refused (the step keeps its previous
    // length).
    void setFixedDeltaTime(double step) {
        if (step > 0) fixedDeltaTime_ = step;
    }
    // Upper bound of one frame's delta: a stall does not become a huge jump in game time.
    double maximumDeltaTime() const { return maximumDeltaTime_; }
    void setMaximumDeltaTime(double seconds) {
        if (seconds > 0) maximumDeltaTime_ = seconds;
    }
    // At most this many fixed steps run in one frame; the rest of a backlog is dropped.
    int maxFixedStepsPerFrame() const { return maxFixedSteps_; }
    void setMaxFixedStepsPerFrame(int steps) { maxFixedSteps_ = steps > 0 ? steps : 1; }

    // Wall time since the clock was made; in fixed-step mode the simulated wall time (the sum
    // of the frame steps), so real-time waits stay reproducible as well.
    double realtimeSinceStartup() const;
    std::int64_t frameCount() const { return frameCount_; }

    // <= 0 means "as fast as possible" in real-time mode and 60 frames a second in fixed-step mode.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    ClockMode mode() const { return mode_; }
    void setMode(ClockMode mode);
    // Fixed-step frames sleep to keep to the target frame rate as well (a watchable run of
    // exact game time). Real-time frames are always paced.
    bool paced() const { return paced_; }
    void setPaced(bool paced) { paced_ = paced; }
    // The length of one fixed-step frame.
    double frameStep() const { return targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 1.0 / 60; }

    // Frame loop side (called by Engine).
    // Begins a frame: sleeps if pacing asks for it, measures and advances all clocks.
    void beginFrame();
    // Number of fixed steps this frame owes, taken out of the accumulator.
    int takeFixedSteps();
    void enterFixedStep() { inFixedStep_ = true; }
    void leaveFixedStep() {
        fixedTime_ += fixedDeltaTime_;
        inFixedStep_ = false;
    }
    bool inFixedStep() const { return inFixedStep_; }

private:
    using WallClock = std::chrono::steady_clock;
    double wallSeconds() const;
    // Sleeps until one frame length after the previous frame began.
    void pace(double frameSeconds);

    ClockMode mode_ = ClockMode::FixedStep;
    WallClock::time_point start_;
    WallClock::time_point lastFrameWall_;
    bool started_ = false;
    bool paced_ = false;
    double simulatedReal_ = 0;

    double time_ = 0, deltaTime_ = 0;
    double unscaledTime_ = 0, unscaledDeltaTime_ = 0;
    double fixedTime_ = 0, fixedDeltaTime_ = 0.02, accumulator_ = 0;
    double timeScale_ = 1, maximumDeltaTime_ = 1.0 / 3;
    int maxFixedSteps_ = 8;
    int targetFrameRate_ = 60;
    std::int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
