// Gestures from injected touch and mouse sequences: thresholds and timings of each event kind,
// pinch and twist amounts, swipe directions, picking, the record's queries and the counted
// subscriptions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/ScriptedInputDriver.h"
#include "platform/gesture/Recognizer.h"
#include "platform/render/Camera.h"

using namespace gesture;
using engine::Vector2;

namespace {

// Runs an engine at a fixed 30 frames per second on scripted input and keeps a copy of each
// gesture it subscribed to, in the order of arrival. A test schedules input from next(), advances
// with runTo() and then reads names(), only() or seen.
class GestureTest : public ::testing::Test {
protected:
    engine::Engine e;
    std::shared_ptr<engine::ScriptedInputDriver> in =
        std::make_shared<engine::ScriptedInputDriver>();
    // Not owned: it points at the recognizer obtained from the engine in the constructor.
    Recognizer* rec = nullptr;
    std::vector<Gesture> seen;
    // Just the address matters, as the key that subscriptions are counted and removed by; the
    // value is not read.
    int owner = 0;

    GestureTest() {
        // Time advances by 1/30 s per frame whatever the real clock does, so the tests can turn
        // frame counts into seconds: 30 frames are one second.
        e.clock().setMode(engine::ClockMode::FixedStep);
        e.clock().setTargetFrameRate(30);
        e.screen().setSize(800, 600);
        e.input().setDriver(in);
        rec = &Recognizer::of(e);
        // Three events are left out of the record because the expected lists name every recorded
        // event exactly. LongTap, for one, repeats on each held frame, and the long-tap test
        // counts it with a subscription of its own.
        for (int k = 0; k < int(Event::Count); ++k)
            if (Event(k) != Event::TouchDown && Event(k) != Event::TouchDown2Fingers &&
                Event(k) != Event::LongTap)
                rec->subscribe(Event(k), &owner, [this](const Gesture& g) { seen.push_back(g); });
    }
    // The first frame that has not run yet, hence the earliest one that input can be scheduled
    // for.
    std::int64_t next() const { return e.clock().frameCount() + 1; }
    // Names of the events seen, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Gesture& g : seen) out.emplace_back(eventName(g.event));
        return out;
    }
    // Returns copies in order of arrival. Callers that take at(0) get an exception, and so a
    // failed test, if the event never came.
    std::vector<Gesture> only(Event ev) const {
        std::vector<Gesture> out;
        for (const Gesture& g : seen)
            if (g.event == ev) out.push_back(g);
        return out;
    }
    // Runs up to and including the given frame, and does nothing if it has already passed.
    void runTo(std::int64_t frame) {
        while (e.clock().frameCount() < frame) e.runFrame();
    }
};

using Names = std::vector<std::string>;

TEST_F(GestureTest, ATapIsTouchStartSimpleTapTouchUp) {
    const auto f = next();
    in->tap(f, 0, {100, 100});
    runTo(f + 2);
    EXPECT_EQ(names(), (Names{"TouchStart", "SimpleTap", "TouchUp"}));
    EXPECT_EQ(seen[0].fingerIndex, 0);
    EXPECT_EQ(seen[0].touchCount, 1);
    // The lifted finger is no longer counted when TouchUp is sent.
    EXPECT_EQ(seen[2].touchCount, 0);
}

TEST_F(GestureTest, MovingWithinTheThresholdIsStillATap) {
    const auto f = next();
    // The moves end 8.06 px and then exactly 10 px from the start. The threshold has to be
    // exceeded, so neither begins a swipe.
    in->touchBegin(f, 3, {100, 100}).touchMove(f + 1, 3, {107, 104}).touchEnd(f + 2, 3, {110, 100});
    runTo(f + 3);
    EXPECT_EQ(names(), (Names{"TouchStart", "SimpleTap", "TouchUp"}));
}

TEST_F(GestureTest, SwipeStartsPastTheThresholdAndReportsEveryMove) {
    const auto f = next();
    const auto end = in->drag(f, 0, {100, 100}, {200, 100}, 10);  // 10 px per frame
    runTo(end + 1);
    // 10 px is not past the 10 px threshold; 20 px is.
    EXPECT_EQ(names(), (Names{"TouchStart", "SwipeStart", "Swipe", "Swipe", "Swipe", "Swipe",
                              "Swipe", "Swipe", "Swipe", "Swipe", "Swipe", "SwipeEnd", "TouchUp"}));
    // The swipe starts at the second move with the whole 20 px travelled, not just the part beyond
    // the threshold. That same frame also reports a Swipe, which makes nine for moves 2 to 10.
    const Gesture start = only(Event::SwipeStart).at(0);
    EXPECT_FLOAT_EQ(start.swipeLength, 20.0f);
    EXPECT_EQ(start.swipe, SwipeDirection::Right);
    const Gesture last = only(Event::SwipeEnd).at(0);
    EXPECT_FLOAT_EQ(last.swipeLength, 100.0f);
    EXPECT_EQ(last.startPosition, Vector2(100, 100));
    EXPECT_FLOAT_EQ(last.swipeAngle(), 0.0f);
    const Gesture step = only(Event::Swipe).at(3);
    EXPECT_EQ(step.deltaPosition, Vector2(10, 0));
    EXPECT_NEAR(step.deltaTime, 1.0 / 30, 1e-4);
    // Ten frames of moves plus the one in which the finger lifts.
    EXPECT_NEAR(last.actionTime, 11.0 / 30, 1e-4);
}

// Each sector spans 45 degrees, so Right ends at 22.5: (10, 4) lies at 21.8 degrees and is still
// Right, (10, 5) at 26.6 is UpRight. A movement as short as (0.1, 0.1) has no direction.
TEST(SwipeDirections, EightSectorsCentredOnTheAxes) {
    const std::vector<std::pair<Vector2, SwipeDirection>> cases = {
        {{10, 0}, SwipeDirection::Right},     {{10, 4}, SwipeDirection::Right},
        {{10, 5}, SwipeDirection::UpRight},   {{0, 10}, SwipeDirection::Up},
        {{-10, 10}, SwipeDirection::UpLeft},  {{-10, 0}, SwipeDirection::Left},
        {{-10, -1}, SwipeDirection::Left},    {{-7, -7}, SwipeDirection::DownLeft},
        {{0, -10}, SwipeDirection::Down},     {{7, -7}, SwipeDirection::DownRight},
        {{0.1f, 0.1f}, SwipeDirection::None},
    };
    for (auto [v, dir] : cases) EXPECT_EQ(directionOf(v), dir) << v.x << "," << v.y;
}

TEST_F(GestureTest, HoldingStillIsALongTapAfterItsTime) {
    int longTaps = 0;
    // The counter's address serves as the owner key, separate from the fixture's own.
    rec->subscribe(Event::LongTap, &longTaps, [&](const Gesture&) { ++longTaps; });
    const auto f = next();
    // The hold lasts 40 frames, or 1.33 s. The long tap starts at frame 30, and the lift then ends
    // it without a SimpleTap.
    in->touchBegin(f, 0, {300, 300}).touchEnd(f + 40, 0, {300, 300});
    runTo(f + 41);
    EXPECT_EQ(names(), (Names{"TouchStart", "LongTapStart", "LongTapEnd", "TouchUp"}));
    const Gesture start = only(Event::LongTapStart).at(0);
    EXPECT_NEAR(start.actionTime, 1.0, 1e-4);  // the first frame at one second
    EXPECT_EQ(longTaps, 40 - 30 - 1);          // the frames after the start, before the lift
}

TEST_F(GestureTest, TwoQuickTapsAreADoubleTapAndSlowOnesAreNot) {
    auto f = next();
    in->tap(f, 0, {100, 100}).tap(f + 5, 0, {104, 100});        // 5 frames = 0.167 s apart
    in->tap(f + 20, 0, {100, 100}).tap(f + 35, 0, {100, 100});  // 0.5 s apart
    runTo(f + 40);
    // Keeps just the tap events, since the touch starts and ends between them do not matter here.
    std::vector<std::string> taps;
    for (const std::string& n : names())
        if (n.find("Tap") != std::string::npos) taps.push_back(n);
    // The first tap is reported at once, not held back to see whether a second follows, so a
    // double tap arrives as SimpleTap and then DoubleTap. The gap between the two pairs is 15
    // frames, also too long to join them.
    EXPECT_EQ(taps, (Names{"SimpleTap", "DoubleTap", "SimpleTap", "SimpleTap"}));
}

TEST_F(GestureTest, PinchAmountsAddUpToTheDistanceChange) {
    auto f = next();
    // Finger 0 stays put, so the distance goes from 200 to 300 and back to 250.
    in->touchBegin(f, 0, {100, 300}).touchBegin(f, 1, {300, 300});
    for (int i = 1; i <= 10; ++i) in->touchMove(f + i, 1, {300.0f + 10 * i, 300});      // apart 100
    for (int i = 1; i <= 5; ++i) in->touchMove(f + 10 + i, 1, {400.0f - 10 * i, 300});  // in 50
    in->touchEnd(f + 16, 0, {100, 300}).touchEnd(f + 16, 1, {350, 300});
    runTo(f + 17);
    float out = 0, inward = 0;
    for (const Gesture& g : only(Event::PinchOut)) out += g.deltaPinch;
    // Inward amounts are positive too; the event kind carries the direction.
    for (const Gesture& g : only(Event::PinchIn)) inward += g.deltaPinch;
    EXPECT_FLOAT_EQ(out, 100.0f);
    EXPECT_FLOAT_EQ(inward, 50.0f);
    // The first 10 px move already passes the pinch threshold, so no step is lost from the sum.
    EXPECT_EQ(only(Event::PinchOut).size(), 10u);
    EXPECT_EQ(only(Event::TouchStart2Fingers).size(), 1u);
    EXPECT_EQ(only(Event::TouchStart2Fingers)[0].twoFingerDistance, 200.0f);
    // A two-finger gesture is placed at the midpoint of its fingers.
    EXPECT_EQ(only(Event::TouchStart2Fingers)[0].position, Vector2(200, 300));
    // Both fingers stay on the line y = 300, so the angle between them does not change.
    EXPECT_TRUE(only(Event::Twist).empty());
    const Names all = names();
    // Both fingers lift in the same frame, which ends the pair with TouchUp2Fingers rather than a
    // cancel.
    const Names tail(all.end() - 3, all.end());
    EXPECT_EQ(tail, (Names{"PinchEnd", "TouchUp2Fingers", "TouchUp"}));
    EXPECT_TRUE(only(Event::SimpleTap).empty());
}

TEST_F(GestureTest, PinchNeedsItsThresholdFirst) {
    auto f = next();
    in->touchBegin(f, 0, {100, 300}).touchBegin(f, 1, {300, 300});
    for (int i = 1; i <= 4; ++i) in->touchMove(f + i, 1, {300.0f + i, 300});  // 4 px: below 5
    // The distance has now changed by 5.5 px in all, but the 4 px from before the threshold are
    // not made up: 5.5 - 4 = 1.5 is reported.
    in->touchMove(f + 6, 1, {305.5f, 300});
    runTo(f + 5);
    EXPECT_TRUE(only(Event::PinchOut).empty());
    runTo(f + 6);
    ASSERT_EQ(only(Event::PinchOut).size(), 1u);
    EXPECT_FLOAT_EQ(only(Event::PinchOut)[0].deltaPinch, 1.5f);  // this frame's change only
}

TEST_F(GestureTest, TwistAnglesAddUpToTheTurnAndCancelWhenOneFingerLifts) {
    auto f = next();
    const Vector2 c(400, 300);
    in->touchBegin(f, 0, c).touchBegin(f, 1, {500, 300});
    for (int i = 1; i <= 6; ++i) {
        const float a = engine::math::kDeg2Rad * 5.0f * i;  // 30 degrees counter-clockwise
        // The moving finger stays on a circle of radius 100 around the other, so the distance
        // holds and no pinch may appear.
        in->touchMove(f + i, 1, {c.x + 100 * std::cos(a), c.y + 100 * std::sin(a)});
    }
    // 0.5236 radians is 30 degrees, so the finger lifts where its last move left it and adds no
    // turn.
    in->touchEnd(f + 7, 1, {c.x + 100 * std::cos(0.5236f), c.y + 100 * std::sin(0.5236f)});
    in->touchEnd(f + 9, 0, c);
    runTo(f + 10);
    float sum = 0;
    for (const Gesture& g : only(Event::Twist)) sum += g.twistAngle;
    EXPECT_NEAR(sum, 30.0f, 1e-3);
    ASSERT_EQ(only(Event::TwistEnd).size(), 1u);
    // TwistEnd carries the whole turn, whereas each Twist carries its own step of about 5 degrees.
    EXPECT_NEAR(only(Event::TwistEnd)[0].twistAngle, 30.0f, 1e-3);
    EXPECT_TRUE(only(Event::PinchIn).empty() && only(Event::PinchOut).empty());
    const Names all = names();
    const Names tail(all.end() - 3, all.end());
    // One finger lifts two frames before the other, so the pair is cancelled instead of ending
    // with TouchUp2Fingers.
    EXPECT_EQ(tail, (Names{"TwistEnd", "Cancel2Fingers", "TouchUp"}));
}

// The running swipe is closed before the two-finger gesture opens, so a listener sees each start
// matched by its end. The 50 px move passes the threshold at once, giving SwipeStart and Swipe in
// one frame.
TEST_F(GestureTest, ASecondFingerEndsTheFirstFingersSwipe) {
    auto f = next();
    in->touchBegin(f, 0, {100, 100})
        .touchMove(f + 1, 0, {150, 100})
        .touchBegin(f + 2, 1, {300, 300});
    in->touchEnd(f + 3, 0, {150, 100}).touchEnd(f + 3, 1, {300, 300});
    runTo(f + 4);
    EXPECT_EQ(names(), (Names{"TouchStart", "SwipeStart", "Swipe", "SwipeEnd", "TouchStart2Fingers",
                              "TouchUp2Fingers", "TouchUp"}));
}

TEST_F(GestureTest, TheMouseIsAFingerAndItsWheelPinches) {
    auto f = next();
    in->mouseDown(f, {100, 100}).mouseMove(f + 1, {100, 160}).mouseUp(f + 2, {100, 160});
    in->scroll(f + 4, {0, 2});
    runTo(f + 5);
    EXPECT_EQ(names(),
              (Names{"TouchStart", "SwipeStart", "Swipe", "SwipeEnd", "TouchUp", "PinchOut"}));
    // The mouse reports finger index -1, which keeps it apart from touches, numbered from 0.
    EXPECT_EQ(seen[0].fingerIndex, -1);
    EXPECT_EQ(only(Event::SwipeEnd)[0].swipe, SwipeDirection::Up);
    // Two wheel units count as 20 px of pinch, ten per unit, and need no fingers down.
    EXPECT_FLOAT_EQ(only(Event::PinchOut)[0].deltaPinch, 20.0f);
}

TEST_F(GestureTest, ATouchOnAColliderDragsItAndReservedAreasCountAsUi) {
    engine::SceneObject& camObj = e.createObject("Main Camera");
    // The tag is set before any touch arrives, so that picking can find this camera.
    camObj.setTag("MainCamera");
    camObj.addComponent<render::Camera>();
    engine::SceneObject& target = e.createObject("target");
    target.transform().setPosition({0, 0, 10});
    target.addComponent<engine::SphereCollider>().radius = 1.0f;
    // The area is in pixels and covers the later tap at (20, 20) but not the drag from the centre.
    rec->reservedAreas.push_back(engine::Rect(0, 0, 50, 50));
    auto f = next();
    const auto end = in->drag(f, 0, {400, 300}, {400, 400}, 5);
    in->tap(end + 2, 1, {20, 20});
    runTo(end + 4);
    // 20 px per frame: past the threshold at the first move.
    EXPECT_EQ(names(), (Names{"TouchStart", "DragStart", "Drag", "Drag", "Drag", "Drag", "Drag",
                              "DragEnd", "TouchUp", "TouchStart", "SimpleTap", "TouchUp"}));
    // An object under the touch turns what would be a swipe into a drag, and the object is already
    // known at DragStart.
    EXPECT_EQ(seen[1].pickedObject.get(), &target);
    EXPECT_FALSE(seen[1].isOverGui);
    EXPECT_TRUE(seen.back().isOverGui);
    EXPECT_EQ(seen.back().pickedObject.get(), nullptr);
    // The point 10 units ahead of the camera under the screen centre is the target's centre.
    const engine::Vector3 w = seen[0].touchToWorldPoint(10.0f);
    EXPECT_NEAR(w.x, 0.0f, 1e-4);
    EXPECT_NEAR(w.y, 0.0f, 1e-4);
    EXPECT_NEAR(w.z, 10.0f, 1e-4);
    // (400, 300) on the 800 by 600 screen is (0.5, 0.5). The flag passed to inRect says whether
    // the rectangle is in these units or in pixels.
    EXPECT_EQ(seen[0].normalizedPosition(), Vector2(0.5f, 0.5f));
    EXPECT_TRUE(seen[0].inRect(engine::Rect(0.4f, 0.4f, 0.2f, 0.2f), true));
    EXPECT_FALSE(seen[0].inRect(engine::Rect(0, 0, 100, 100), false));
}

TEST_F(GestureTest, SubscriptionsAreCountedAndMayEndDuringAnEvent) {
    int a = 0, b = 0;
    // The two values are equal on purpose of the key: owners are told apart by address alone.
    const int ownerA = 0, ownerB = 0;
    rec->subscribe(Event::TouchStart, &ownerA, [&](const Gesture&) { ++a; });
    rec->subscribe(Event::TouchStart, &ownerA, [&](const Gesture&) { ++a; });
    // Subscribed last, so it runs after A's callbacks. The first tap takes a to 2 and removes one,
    // the second takes it to 3 and removes the other, and the third finds none left.
    rec->subscribe(Event::TouchStart, &ownerB, [&](const Gesture&) {
        ++b;
        rec->unsubscribe(Event::TouchStart, &ownerA);  // takes one of A's away at once
    });
    EXPECT_EQ(rec->subscriptionCount(Event::TouchStart, &ownerA), 2);
    auto f = next();
    in->tap(f, 0, {10, 10}).tap(f + 3, 0, {10, 10}).tap(f + 6, 0, {10, 10});
    runTo(f + 8);
    EXPECT_EQ(a, 2 + 1);  // B takes one of A's after each event: two, then one, then none
    EXPECT_EQ(b, 3);
    // False says that there was nothing left to remove.
    EXPECT_FALSE(rec->unsubscribe(Event::TouchStart, &ownerA));
    rec->unsubscribeAll(&ownerB);
    EXPECT_EQ(rec->subscriptionCount(Event::TouchStart, &ownerB), 0);
}

}  // namespace
