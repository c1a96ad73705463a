// Clock and frame pacing: fixed-step determinism, time scale, fixed-step catch-up, quitting.
#include <gtest/gtest.h>

#include "LifecycleRecorder.h"

using namespace engine;
using namespace enginetest;

namespace {

// Counts the fixed steps and records what time() reads inside each one. Tests use the recorded
// times to check that a fixed step sees its own time and not that of the frame.
struct FixedCounter : Component {
    int steps = 0;
    std::vector<double> fixedTimes;
    void fixedUpdate() override {
        ++steps;
        fixedTimes.push_back(engine().clock().time());
    }
};

TEST(Clock, FixedStepModeIsDeterministic) {
    // Each run builds a new engine, so nothing carries over between the two. The component belongs
    // to that engine, so its count is copied into the tuple before the engine goes away.
    auto run = [](int frames) {
        QuietEngine q;
        q.engine.clock().setTargetFrameRate(30);
        auto& c = q.engine.createObject("c").addComponent<FixedCounter>();
        q.engine.runFrames(frames);
        return std::make_tuple(q.engine.clock().time(), q.engine.clock().frameCount(), c.steps,
                               q.engine.clock().realtimeSinceStartup());
    };
    auto [t1, f1, s1, r1] = run(90);
    auto [t2, f2, s2, r2] = run(90);
    // Exact comparison is right here, because both runs do the same arithmetic in the same order.
    // Against the ideal 3 s a tolerance is needed, as adding up 90 frames of 1/30 s rounds.
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(90, f1);
    EXPECT_NEAR(3.0, t1, 1e-9);
    EXPECT_EQ(150, s1) << "3 s of 0.02 s steps";
}

// Ten frames of 0.1 s give 1.0 s unscaled and, at scale 0.5, 0.5 s of game time.
TEST(Clock, TimeScaleSlowsGameTimeNotUnscaledTime) {
    QuietEngine q;
    Clock& c = q.engine.clock();
    c.setTargetFrameRate(10);
    c.setTimeScale(0.5);
    q.engine.runFrames(10);
    EXPECT_NEAR(0.5, c.time(), 1e-9);
    EXPECT_NEAR(0.05, c.deltaTime(), 1e-12);
    EXPECT_NEAR(1.0, c.unscaledTime(), 1e-9);
    EXPECT_NEAR(0.1, c.unscaledDeltaTime(), 1e-12);
    // A negative scale becomes 0, so game time can stop but not run backwards.
    c.setTimeScale(-1);
    EXPECT_EQ(0, c.timeScale());
}

TEST(Clock, FixedStepsSeeFixedTimeAndCatchUpIsCapped) {
    QuietEngine q;
    Clock& c = q.engine.clock();
    c.setTargetFrameRate(4);  // 0.25 s frames: 12.5 steps each, capped to 8
    auto& f = q.engine.createObject("f").addComponent<FixedCounter>();
    q.engine.runFrame();
    EXPECT_EQ(8, f.steps);
    ASSERT_EQ(8u, f.fixedTimes.size());
    // The first step runs at time 0, so the eight steps see 0, 0.02 and so on up to 0.14.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(0.02 * i, f.fixedTimes[i], 1e-9);
    c.setMaxFixedStepsPerFrame(100);
    c.setMaximumDeltaTime(1.0);
    q.engine.runFrame();
    // With the limits raised, 0.25 / 0.02 = 12.5 gives at least 12 more steps. It is a lower bound
    // because time left over from the capped frame may add to them.
    EXPECT_GE(f.steps, 8 + 12);
}

TEST(Clock, RealTimeModeFollowsTheWallClock) {
    QuietEngine q;
    Clock& c = q.engine.clock();
    c.setMode(ClockMode::RealTime);
    c.setTargetFrameRate(100);
    auto start = std::chrono::steady_clock::now();
    q.engine.runFor(0.1);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The scheduler decides the exact timing, so the checks are bounds: 5 ms of slack on the wall
    // clock and at most 15 frames where 0.1 s at 100 a second makes 10. A slow machine may make
    // fewer.
    EXPECT_GE(wall, 0.095);
    EXPECT_GE(c.unscaledTime(), 0.1);
    EXPECT_LE(c.frameCount(), 15) << "paced to about 100 frames a second";
}

TEST(Clock, QuitStopsTheLoopAndKeepsTheFirstCode) {
    QuietEngine q;
    struct Quitter : Component {
        void update() override {
            if (engine().clock().frameCount() == 5) {
                engine().requestQuit(3);
                engine().requestQuit(9);
            }
        }
    };
    q.engine.createObject("q").addComponent<Quitter>();
    // Asks for 100 frames, but the request made in frame 5 ends the loop after that frame, and the
    // second request does not replace code 3 with 9.
    q.engine.runFrames(100);
    EXPECT_TRUE(q.engine.quitRequested());
    EXPECT_EQ(3, q.engine.exitCode());
    EXPECT_EQ(5, q.engine.clock().frameCount());
}

TEST(Clock, FrameCallbacksRunInPhaseOrderAndCanBeRemoved) {
    QuietEngine q;
    Engine& e = q.engine;
    Events ev;
    const std::pair<FramePhase, const char*> phases[] = {
        {FramePhase::AfterFrame, "after"}, {FramePhase::Update, "update"},
        {FramePhase::FrameStart, "start"}, {FramePhase::EndOfFrame, "eof"},
        {FramePhase::LateUpdate, "late"},  {FramePhase::Input, "input"},
        {FramePhase::Render, "render"},    {FramePhase::Gui, "gui"}};
    // Runs parallel to the phases table, so ids[1] is the Update callback that is removed later.
    // The table is out of phase order on purpose, to show that registration order does not decide.
    std::vector<int> ids;
    for (auto [phase, name] : phases)
        ids.push_back(e.addFrameCallback(phase, [&ev, n = std::string(name)] { ev.push_back(n); }));
    e.runFrame();
    EXPECT_EQ((Events{"start", "input", "update", "late", "render", "gui", "eof", "after"}), ev);
    ev.clear();
    e.removeFrameCallback(ids[1]);
    // Posted work runs at the next frame, ahead of its FrameStart callbacks.
    e.post([&ev] { ev.push_back("posted"); });
    e.runFrame();
    EXPECT_EQ((Events{"posted", "start", "input", "late", "render", "gui", "eof", "after"}), ev);
}

TEST(Clock, PostIsSafeFromOtherThreads) {
    QuietEngine q;
    std::atomic<int> n{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) q.engine.post([&n] { ++n; });
        });
    // Joining first makes sure that all 4 * 250 = 1000 posts are queued, so one frame must run
    // them all.
    for (auto& t : threads) t.join();
    q.engine.runFrame();
    EXPECT_EQ(1000, n.load());
}

}  // namespace
