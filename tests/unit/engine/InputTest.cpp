// Input state across frames, driven the way the frame loop drives it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <tuple>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ScriptedInputDriver.h"

using namespace engine;

namespace {
// Steps `frames` frames starting at `first`, as the engine does at the start of each frame.
struct Rig {
    Input input;
    std::shared_ptr<ScriptedInputDriver> driver = std::make_shared<ScriptedInputDriver>();
    // The frame that the next step() will feed. After a step the frame just run is frame - 1,
    // which is what the failure messages print.
    std::int64_t frame = 0;
    Rig() { input.setDriver(driver); }
    Input& step() {
        // The first step feeds frame 0. Tests that use a bare Input call beginFrame themselves in
        // place of this.
        input.update(frame++);
        return input;
    }
};
}  // namespace

TEST(Input, KeyWentDownOnlyInItsFrame) {
    Rig rig;
    // Down in frame 1 and up in frame 3 means held in frames 1 and 2; frame 3 shows the release
    // edge alone.
    rig.driver->keyDown(1, KeyCode::Space).keyUp(3, KeyCode::Space);
    struct Expect {
        bool held, down, up;
    } frames[] = {{false, false, false},
                  {true, true, false},
                  {true, false, false},
                  {false, false, true},
                  {false, false, false}};
    for (const auto& e : frames) {
        Input& in = rig.step();
        EXPECT_EQ(in.getKey(KeyCode::Space), e.held) << rig.frame - 1;
        EXPECT_EQ(in.getKeyDown(KeyCode::Space), e.down) << rig.frame - 1;
        EXPECT_EQ(in.getKeyUp(KeyCode::Space), e.up) << rig.frame - 1;
        EXPECT_FALSE(in.getKey(KeyCode::Return));
    }
}

// Edges are kept apart from the held state, so a key tapped between two updates is not lost to
// code that polls once a frame.
TEST(Input, PressAndReleaseInOneFrameReportsBothEdges) {
    Input in;
    in.beginFrame();
    in.pressKey(KeyCode::A);
    in.releaseKey(KeyCode::A);
    EXPECT_TRUE(in.getKeyDown(KeyCode::A));
    EXPECT_TRUE(in.getKeyUp(KeyCode::A));
    EXPECT_FALSE(in.getKey(KeyCode::A));
    // anyKey asks what is held now, anyKeyDown what went down in this frame, so they disagree
    // here.
    EXPECT_FALSE(in.anyKey());
    EXPECT_TRUE(in.anyKeyDown());
    // Starting a frame clears both edges; without it they would be reported again.
    in.beginFrame();
    EXPECT_FALSE(in.getKeyDown(KeyCode::A));
    EXPECT_FALSE(in.getKeyUp(KeyCode::A));
    EXPECT_FALSE(in.anyKeyDown());
}

TEST(Input, RepeatedPressDoesNotGoDownAgain) {
    Input in;
    in.beginFrame();
    in.pressKey(KeyCode::F5);
    in.beginFrame();
    in.pressKey(KeyCode::F5);  // auto-repeat while held
    EXPECT_TRUE(in.getKey(KeyCode::F5));
    EXPECT_FALSE(in.getKeyDown(KeyCode::F5));
    in.releaseKey(KeyCode::F5);
    // Releasing a key that is already up has no effect on what is held.
    in.releaseKey(KeyCode::F5);
    EXPECT_FALSE(in.anyKey());
    // None stands for no key, so pressing it must not make anyKey true.
    in.pressKey(KeyCode::None);
    EXPECT_FALSE(in.anyKey());
}

TEST(Input, MouseButtonsAndPosition) {
    Rig rig;
    // The click goes down in frame 1 and up in frame 2, the frame in which the move and the scroll
    // also arrive.
    rig.driver->click(1, {100, 50}).mouseMove(2, {120, 60}).scroll(2, {0, -3});
    rig.driver->mouseDown(3, {5, 5}, 1);
    Input& in = rig.step();
    EXPECT_FALSE(in.getMouseButton(MouseButton::Left));
    rig.step();
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_TRUE(in.getMouseButton(MouseButton::Left));
    EXPECT_EQ(in.mousePosition(), Vector2(100, 50));
    // Mouse buttons count as keys here, as no keyboard key is down.
    EXPECT_TRUE(in.anyKey());
    rig.step();
    EXPECT_TRUE(in.getMouseButtonUp(MouseButton::Left));
    EXPECT_FALSE(in.getMouseButton(0));
    EXPECT_EQ(in.mousePosition(), Vector2(120, 60));
    EXPECT_EQ(in.mouseScrollDelta(), Vector2(0, -3));
    rig.step();
    // Scroll belongs to a single frame and falls back to zero, unlike the pointer position, which
    // stays.
    EXPECT_EQ(in.mouseScrollDelta(), Vector2(0, 0));
    EXPECT_TRUE(in.getMouseButtonDown(MouseButton::Right));
    EXPECT_FALSE(in.getMouseButtonUp(MouseButton::Left));
    EXPECT_FALSE(in.getMouseButton(7));
}

TEST(Input, TouchPhasesAcrossADrag) {
    Rig rig;
    // Begins in frame 1, moves in frames 2, 3 and 4 and lifts in frame 5, the number returned.
    // Each of the three moves covers a third of the way: (10, 20).
    std::int64_t end = rig.driver->drag(1, 3, {0, 0}, {30, 60}, 3);
    EXPECT_EQ(end, 5);
    rig.step();  // frame 0: nothing
    EXPECT_EQ(rig.input.touchCount(), 0);
    struct Expect {
        TouchPhase phase;
        Vector2 pos, delta;
    } frames[] = {
        {TouchPhase::Began, {0, 0}, {0, 0}},     {TouchPhase::Moved, {10, 20}, {10, 20}},
        {TouchPhase::Moved, {20, 40}, {10, 20}}, {TouchPhase::Moved, {30, 60}, {10, 20}},
        {TouchPhase::Ended, {30, 60}, {0, 0}},
    };
    for (const auto& e : frames) {
        Input& in = rig.step();
        ASSERT_EQ(in.touchCount(), 1) << rig.frame - 1;
        const Touch& t = in.getTouch(0);
        EXPECT_EQ(t.fingerId, 3);
        EXPECT_EQ(t.phase, e.phase) << rig.frame - 1;
        EXPECT_EQ(t.position, e.pos) << rig.frame - 1;
        EXPECT_EQ(t.deltaPosition, e.delta) << rig.frame - 1;
    }
    rig.step();
    EXPECT_EQ(rig.input.touchCount(), 0);
}

TEST(Input, UnmovedTouchIsStationaryAndMovesAccumulate) {
    Input in;
    in.beginFrame();
    in.touchBegin(0, {1, 1});
    in.touchMove(0, {2, 2});  // moves in the begin frame keep it Began
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    in.beginFrame();
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Stationary);
    // The move to (2, 2) in the frame before is not carried over.
    EXPECT_EQ(in.getTouch(0).deltaPosition, Vector2(0, 0));
    in.touchMove(0, {5, 2});
    in.touchMove(0, {5, 6});
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
    // Measured from the start of the frame: (2, 2) to (5, 6) is (3, 4), the sum of both moves and
    // not just the last one.
    EXPECT_EQ(in.getTouch(0).deltaPosition, Vector2(3, 4));
    // A move for a finger that never began is ignored and creates no touch.
    in.touchMove(9, {0, 0});  // unknown finger
    EXPECT_EQ(in.touchCount(), 1);
    // The argument is a place in the touch list, not a finger id, so with one touch only 0 is
    // valid.
    EXPECT_THROW(in.getTouch(1), std::out_of_range);
}

// A touch that begins and ends in one frame is reported as Began there and as Ended in the next,
// so code that polls once a frame sees both phases.
TEST(Input, TouchEndedInItsBeginFrameIsSeenInBothPhases) {
    Rig rig;
    rig.driver->at(1, [](Input& in) {
        in.touchBegin(0, {10, 10});
        in.touchEnd(0, {12, 10});
    });
    // Goes down in frame 2 and up in frame 3, so that finger 1 begins in the very frame in which
    // finger 0 is reported as ended.
    rig.driver->tap(2, 1, {50, 50});
    rig.driver->touchBegin(4, 2, {0, 0}).touchCancel(5, 2);
    rig.step();
    Input& in = rig.step();  // frame 1
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    rig.step();  // frame 2: finger 0 ends, finger 1 begins
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(0).position, Vector2(12, 10));
    // The last movement, from 10 to 12, arrives together with the Ended phase.
    EXPECT_EQ(in.getTouch(0).deltaPosition, Vector2(2, 0));
    EXPECT_EQ(in.getTouch(1).fingerId, 1);
    EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Began);
    rig.step();  // frame 3
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    rig.step();
    // The step before this one ran frame 4, where finger 2 begins; it is cancelled in this one.
    rig.step();  // frame 5
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Canceled);
    rig.step();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, AccelerationAndReset) {
    Rig rig;
    // The value before a driver has reported anything.
    EXPECT_EQ(rig.input.acceleration(), Vector3(0, 0, -1));
    rig.driver->acceleration(0, {0.5f, 0, -0.8f}).keyDown(0, KeyCode::LeftShift);
    rig.driver->touchBegin(0, 0, {1, 1});
    rig.step();
    EXPECT_EQ(rig.input.acceleration(), Vector3(0.5f, 0, -0.8f));
    // Clears held keys and live touches at once, with no release or end needed first.
    rig.input.reset();
    EXPECT_FALSE(rig.input.anyKey());
    EXPECT_EQ(rig.input.touchCount(), 0);
}

TEST(ScriptedInputDriver, RunsEachFrameOnceAndDropsOverdueEvents) {
    ScriptedInputDriver d;
    int runs = 0;
    // Callbacks for frame 2 add 1 and the one for frame 5 adds 10, so the total tells which of
    // them ran.
    d.at(2, [&](Input&) { ++runs; }).at(5, [&](Input&) { runs += 10; });
    d.at(2, [&](Input&) { ++runs; });
    EXPECT_EQ(d.lastFrame(), 5);
    Input in;
    d.feed(in, 2);
    // Feeding the same frame again runs nothing, because its callbacks were used up the first
    // time.
    d.feed(in, 2);
    EXPECT_EQ(runs, 2);
    d.feed(in, 6);  // frame 5 was skipped: its events are gone
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(d.pendingFrames(), 0u);
    // With nothing left in the script the last frame is -1.
    EXPECT_EQ(d.lastFrame(), -1);
}

TEST(KeyCode, NamesRoundTrip) {
    // Walks the values from 1 up to Count, so a key added to the enum without a name that parses
    // back fails here.
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
        auto k = static_cast<KeyCode>(i);
        EXPECT_EQ(parseKeyCode(keyCodeName(k)), k) << keyCodeName(k);
    }
    EXPECT_EQ(keyCodeName(KeyCode::Q), "Q");
    EXPECT_EQ(keyCodeName(KeyCode::Digit7), "Digit7");
    EXPECT_EQ(keyCodeName(KeyCode::F12), "F12");
    EXPECT_EQ(keyCodeName(KeyCode::Backspace), "Backspace");
    EXPECT_EQ(keyCodeName(KeyCode::RightAlt), "RightAlt");
    EXPECT_FALSE(parseKeyCode("None").has_value());
    // Lower case is not taken for the Space key.
    EXPECT_FALSE(parseKeyCode("space").has_value());
}

namespace {
// Records, in each update, the frame count, whether Space went down and the touch count.
class InputProbe : public Component {
public:
    std::vector<std::tuple<std::int64_t, bool, int>> seen;
    void update() override {
        Input& in = engine().input();
        seen.emplace_back(engine().clock().frameCount(), in.getKeyDown(KeyCode::Space),
                          in.touchCount());
    }
};
}  // namespace

TEST(Input, EngineFeedsTheDriverBeforeUpdates) {
    Engine engine;
    auto driver = std::make_shared<ScriptedInputDriver>();
    engine.input().setDriver(driver);
    InputProbe& probe = engine.createObject("probe").addComponent<InputProbe>();
    // Frame numbers are the ones the frame's own updates see.
    driver->keyPress(2, KeyCode::Space).tap(3, 0, {5, 5});
    // Here the frames count from 1, not from 0 as in Rig. The tap begins in frame 3 and ends in
    // frame 4, and an ended touch is still in the list for that frame, so the count drops to 0
    // only in frame 5.
    engine.runFrames(5);
    std::vector<std::tuple<std::int64_t, bool, int>> expected{
        {1, false, 0}, {2, true, 0}, {3, false, 1}, {4, false, 1}, {5, false, 0}};
    EXPECT_EQ(probe.seen, expected);
}
