// Tween timing, loops, controls, callbacks and value kinds.
#include <gmock/gmock.h>

#include <stdexcept>

#include "TweenTestSupport.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector3.h"

namespace tween {
namespace {

using ::testing::ElementsAre;
using testing::TweenFixture;

using TweenTest = TweenFixture;

// The value is 2 + 4 * progress: 3 at 0.25 s and 5 at 0.75 s. The last step reaches 1.25 s, where
// progress is held at 1.
TEST_F(TweenTest, FloatMovesLinearlyAndCompletes) {
    float v = 2;
    Tween t = tweens.to(&v, 6.0f, 1.0f);
    step(0.25f);
    EXPECT_FLOAT_EQ(v, 3);
    EXPECT_TRUE(t.isPlaying());
    EXPECT_FLOAT_EQ(t.elapsed(), 0.25f);
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 5);
    step(0.5f);  // past the end: clamps
    EXPECT_FLOAT_EQ(v, 6);
    EXPECT_FALSE(t.isActive());  // auto-killed
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    float v = 0;
    Tween t = tweens.to(&v, 10.0f, 1.0f).setDelay(0.5f);
    step(0.25f);
    EXPECT_FLOAT_EQ(v, 0);
    v = 4;  // changed during the delay: the tween starts from here
    step(0.25f);
    EXPECT_FLOAT_EQ(v, 4);
    // From the new start the way is 6, so half of the duration adds 3 and gives 7. elapsed leaves
    // the delay out: 1 s has passed, of which 0.5 s counts.
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 7);
    EXPECT_FLOAT_EQ(t.elapsed(), 0.5f);
}

TEST_F(TweenTest, EaseShapesTheProgress) {
    float v = 0;
    tweens.to(&v, 100.0f, 2.0f).setEase(Ease::InQuad);
    // InQuad squares the progress: half way gives 0.25, and so 25 of 100.
    step(1.0f);
    EXPECT_FLOAT_EQ(v, 25);
    float w = 0;
    tweens.to(&w, 1.0f, 1.0f).setEase(Ease::OutBack, 3.0f);
    step(0.5f);
    // OutBack is (t - 1)^2 * ((s + 1) * (t - 1) + s) + 1. With t = 0.5 and s = 3 that is 0.25 * 1
    // + 1 = 1.25, so w passes its end value of 1 on the way.
    EXPECT_NEAR(w, 0.25f * (4 * -0.5f + 3) + 1, 1e-6f);
}

struct LoopCase {
    LoopType type;
    // A count of -1 means loops without end; the test checks the number of steps and the kill for
    // positive counts alone.
    int loops;
    std::vector<float> expected;  // after each 0.5 s step of a 1 s tween from 0 to 10
};

class TweenLoops : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, FollowLoopType) {
    const LoopCase& c = GetParam();
    float v = 0;
    int steps = 0;
    Tween t = tweens.to(&v, 10.0f, 1.0f).setLoops(c.loops, c.type).onStep([&] { ++steps; });
    std::vector<float> seen;
    // The number of steps follows from the expected list, so a case is made longer or shorter by
    // its values alone.
    for (size_t i = 0; i < c.expected.size(); ++i) {
        step(0.5f);
        seen.push_back(v);
    }
    EXPECT_EQ(seen, c.expected);
    if (c.loops > 0) {
        EXPECT_EQ(steps, c.loops);
        EXPECT_FALSE(t.isActive());
    }
}

// A step that lands on a loop boundary shows the end of the loop just played: 10 for Restart, not
// 0. Incremental starts each loop where the last one ended, so 10 leads on to 15 and 20. Yoyo with
// an even count ends on the start value. The finite cases carry one value more than their loops
// need, to show that the value stays after the kill.
INSTANTIATE_TEST_SUITE_P(
    Types, TweenLoops,
    ::testing::Values(LoopCase{LoopType::Restart, 3, {5, 10, 5, 10, 5, 10, 10}},
                      LoopCase{LoopType::Yoyo, 3, {5, 10, 5, 0, 5, 10, 10}},
                      LoopCase{LoopType::Yoyo, 2, {5, 10, 5, 0, 0}},
                      LoopCase{LoopType::Incremental, 3, {5, 10, 15, 20, 25, 30, 30}},
                      LoopCase{LoopType::Restart, -1, {5, 10, 5, 10, 5, 10, 5, 10}},
                      LoopCase{LoopType::Yoyo, -1, {5, 10, 5, 0, 5, 10, 5, 0}}));

// A 2.25 s frame passes the ends of two 1 s loops. onStep has to fire for both, and the remaining
// 0.25 s plays in the third loop, giving 2.5.
TEST_F(TweenTest, LoopBoundaryInsideOneFrameLandsInTheNextLoop) {
    float v = 0;
    int steps = 0;
    Tween t = tweens.to(&v, 10.0f, 1.0f).setLoops(-1, LoopType::Restart).onStep([&] { ++steps; });
    step(2.25f);
    EXPECT_FLOAT_EQ(v, 2.5f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(t.completedLoops(), 2);
    // With false, elapsed gives the time inside the current loop; with true, the finished loops
    // are added.
    EXPECT_FLOAT_EQ(t.elapsed(false), 0.25f);
    EXPECT_FLOAT_EQ(t.elapsed(true), 2.25f);
}

TEST_F(TweenTest, CallbacksFireInOrder) {
    float v = 0;
    std::vector<std::string> order;
    tweens.to(&v, 1.0f, 1.0f)
        .setLoops(2)
        .onStart([&] { order.push_back("start"); })
        .onUpdate([&] { order.push_back("update"); })
        .onStep([&] { order.push_back("step"); })
        .onComplete([&] { order.push_back("complete"); })
        .onKill([&] { order.push_back("kill"); });
    // Each of the two frames plays one whole loop. start comes once, before the first update, and
    // each loop gives update then step. The last frame goes on with complete and, through
    // auto-kill, kill.
    step(1.0f, 2);
    EXPECT_THAT(order,
                ElementsAre("start", "update", "step", "update", "step", "complete", "kill"));
}

// An exception from a callback is caught and logged, and it stops neither the pass over the tweens
// nor the tween that raised it. The callback runs again in the next frame, so the same line
// appears twice.
TEST_F(TweenTest, FailingCallbackIsReportedAndOtherTweensGoOn) {
    float a = 0, b = 0;
    int updates = 0;
    tweens.to(&a, 1.0f, 1.0f).onUpdate([&] {
        ++updates;
        throw std::runtime_error("boom");
    });
    tweens.to(&b, 1.0f, 1.0f);
    step(0.5f);
    step(0.5f);
    EXPECT_FLOAT_EQ(a, 1);  // the failing tween itself goes on too
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ(updates, 2);
    EXPECT_THAT(lines,
                ElementsAre("[E] tween update failed: boom", "[E] tween update failed: boom"));
}

TEST_F(TweenTest, FailingSetterIsReported) {
    int calls = 0;
    float other = 0;
    tweens.fromTo<float>(
        [&](const float&) {
            ++calls;
            throw std::logic_error("bad target");
        },
        0.0f, 1.0f, 1.0f);
    tweens.to(&other, 2.0f, 1.0f);
    // One step covers the full second, yet the setter is called twice and both failures are
    // logged. The first failure must not stop the end value from being written.
    step(1.0f);
    EXPECT_EQ(calls, 2);  // the start value, then the end value
    EXPECT_FLOAT_EQ(other, 2);
    EXPECT_THAT(lines, ElementsAre("[E] tween setter failed: bad target",
                                   "[E] tween setter failed: bad target"));
}

TEST_F(TweenTest, ControlsPauseRestartRewindCompleteKill) {
    float v = 0;
    // Auto-kill is off so that the handle still works after complete() and its state can be
    // checked.
    Tween t = tweens.to(&v, 10.0f, 1.0f).setAutoKill(false);
    step(0.3f);
    t.pause();
    // Time spent paused is not made up: the next 0.2 s takes v from 3 to 5.
    step(0.3f);
    EXPECT_FLOAT_EQ(v, 3);
    EXPECT_FALSE(t.isPlaying());
    t.play();
    step(0.2f);
    EXPECT_FLOAT_EQ(v, 5);
    // rewind writes the start value at once, sets elapsed to 0 and leaves the tween paused, so
    // restart is needed to go on.
    t.rewind();
    EXPECT_FLOAT_EQ(v, 0);
    EXPECT_FALSE(t.isPlaying());
    EXPECT_FLOAT_EQ(t.elapsed(), 0);
    t.restart();
    EXPECT_TRUE(t.isPlaying());
    step(0.4f);
    EXPECT_FLOAT_EQ(v, 4);
    int completes = 0;
    // The callback is added to a tween that is already running, and it still has to fire when
    // complete() jumps to the end.
    t.onComplete([&] { ++completes; });
    t.complete();
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_TRUE(t.isComplete());
    EXPECT_TRUE(t.isActive());  // no auto-kill
    EXPECT_EQ(completes, 1);
    t.play();  // a complete tween stays complete
    EXPECT_FALSE(t.isPlaying());
    t.kill();
    EXPECT_FALSE(t.isActive());
    t.play().restart().complete();  // stale handle: no effect, no crash
    EXPECT_FLOAT_EQ(v, 10);
}

TEST_F(TweenTest, GoToJumpsWithoutCallbacks) {
    float v = 0;
    int updates = 0;
    Tween t = tweens.to(&v, 10.0f, 2.0f).onUpdate([&] { ++updates; });
    // goTo writes the value straight away without an update: 1.5 of 2 s gives 7.5. By default
    // onUpdate stays silent; with true as the second argument the jump fires it. The second call
    // also shows that a jump may go backwards.
    t.goTo(1.5f);
    EXPECT_FLOAT_EQ(v, 7.5f);
    EXPECT_EQ(updates, 0);
    t.goTo(0.5f, true);
    EXPECT_FLOAT_EQ(v, 2.5f);
    EXPECT_EQ(updates, 1);
}

TEST_F(TweenTest, KillWithCompleteWritesTheEndValue) {
    float v = 0;
    Tween t = tweens.to(&v, 8.0f, 4.0f);
    step(1.0f);
    // After 1 of 4 s the value would be 2; the true argument writes the end value before the tween
    // goes away.
    t.kill(true);
    EXPECT_FLOAT_EQ(v, 8);
    EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, TimeScalesAndIndependence) {
    float scaled = 0, independent = 0;
    tweens.to(&scaled, 1.0f, 1.0f);
    tweens.to(&independent, 1.0f, 1.0f).setUpdate(UpdateType::Normal, true);
    // The second argument is game time and the third unscaled time. Independent tweens take the
    // latter, so just one of the two moves here.
    tweens.update(UpdateType::Normal, 0.0f, 0.25f);  // game time stands still
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(independent, 0.25f);
    tweens.setTimeScale(2);
    // The manager's own scale applies to both kinds: 0.1 s counts as 0.2 s, which brings the
    // independent tween from 0.25 to 0.45. A scale of 0 then stops both.
    tweens.update(UpdateType::Normal, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ(scaled, 0.2f);
    EXPECT_FLOAT_EQ(independent, 0.45f);
    tweens.setTimeScale(0);
    step(0.5f);
    EXPECT_FLOAT_EQ(scaled, 0.2f);
    EXPECT_FLOAT_EQ(independent, 0.45f);
}

// At scale 0 a frame must not even start the tween, so onStart stays silent as well as onUpdate.
TEST_F(TweenTest, TimeScaleZeroFiresNothing) {
    float v = 0;
    int calls = 0;
    tweens.to(&v, 1.0f, 1.0f).onStart([&] { ++calls; }).onUpdate([&] { ++calls; });
    tweens.setTimeScale(0);
    step(0.5f, 4);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(v, 0);
}

TEST_F(TweenTest, PerTweenTimeScale) {
    float v = 0;
    tweens.to(&v, 1.0f, 1.0f).setTimeScale(0.5f);
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(TweenTest, UpdateTypesRunInTheirOwnPhase) {
    float normal = 0, late = 0, fixed = 0;
    tweens.to(&normal, 1.0f, 1.0f);
    tweens.to(&late, 1.0f, 1.0f).setUpdate(UpdateType::Late);
    tweens.to(&fixed, 1.0f, 1.0f).setUpdate(UpdateType::Fixed);
    // An update advances just the tweens of its own type, so a Late step leaves the normal and
    // fixed ones at 0. Five fixed steps of 0.02 s then add up to 0.1.
    step(0.5f, 1, UpdateType::Late);
    EXPECT_FLOAT_EQ(normal, 0);
    EXPECT_FLOAT_EQ(late, 0.5f);
    EXPECT_FLOAT_EQ(fixed, 0);
    step(0.02f, 5, UpdateType::Fixed);
    EXPECT_FLOAT_EQ(fixed, 0.1f);
    EXPECT_FLOAT_EQ(normal, 0);
}

// A duration of 0 gives no progress to divide by, so the first update has to write the end value
// directly and complete once, however short the frame is.
TEST_F(TweenTest, ZeroDurationCompletesOnFirstUpdate) {
    float v = 1;
    int completes = 0;
    tweens.to(&v, 3.0f, 0.0f).onComplete([&] { ++completes; });
    step(0.01f);
    EXPECT_FLOAT_EQ(v, 3);
    EXPECT_EQ(completes, 1);
}

// A handle must be more than a slot number: both handles have the same slot, but the old one
// refers to a tween that is gone. Its pause() must have no effect on the tween that now uses the
// slot.
TEST_F(TweenTest, StaleHandleDoesNotReachTheSlotsNextTween) {
    float a = 0, b = 0;
    Tween first = tweens.to(&a, 1.0f, 1.0f).setRecyclable(true);
    first.kill();
    // A step of no time between the kill and the next creation lets the recyclable tween's slot
    // return to the pool.
    step(0.0f);
    Tween second = tweens.to(&b, 1.0f, 1.0f);
    EXPECT_EQ(second.slot(), first.slot());  // the slot came back from the pool
    first.pause();
    EXPECT_TRUE(second.isPlaying());
    EXPECT_FALSE(first.isActive());
}

TEST_F(TweenTest, CallbackMayKillItsOwnTweenAndCreateOthers) {
    float v = 0, w = 0;
    // Both handles are declared before the callback because it captures them by reference; t gets
    // its value only when the whole chain has returned.
    Tween t;
    Tween created;
    t = tweens.to(&v, 1.0f, 1.0f).onUpdate([&] {
        t.kill();
        created = tweens.to(&w, 1.0f, 1.0f);
    });
    step(0.5f);
    EXPECT_FALSE(t.isActive());
    EXPECT_FLOAT_EQ(w, 0);  // created during the pass: starts with the next one
    step(0.5f);
    EXPECT_FLOAT_EQ(w, 0.5f);
    // The value is written before onUpdate runs, so v keeps the 0.5 of the frame in which the
    // callback killed its tween, and the next step does not change it.
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(TweenTest, CallbackMayReplaceItself) {
    float v = 0;
    std::vector<int> seen;
    Tween t = tweens.to(&v, 1.0f, 1.0f);
    // The callback replaces itself while it is running, so the running function has to stay alive
    // until it returns. It holds its own copy of the handle and is mutable because onUpdate is
    // called on that copy. The new callback takes over from the next frame, giving 1, 2, 2.
    t.onUpdate([&, t]() mutable {
        seen.push_back(1);
        t.onUpdate([&] { seen.push_back(2); });
    });
    step(0.25f, 3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
}

// Every value kind, through each accessor form, half way.
TEST_F(TweenTest, ValueKindsInterpolate) {
    double d = 0;
    int32_t i32 = -10;
    int64_t i64 = 0;
    uint32_t u32 = 10;
    uint64_t u64 = 0;
    engine::Vector3 v3;
    engine::Color c(0, 0, 0, 0);
    engine::Rect rect;
    RectOffset insets{0, 10, -4, 3};
    tweens.to(&d, 1.0, 1.0f);
    tweens.to(&i32, int32_t(11), 1.0f);
    // The end value lies beyond 32 bits, so a step through a narrower integer would show up. Its
    // half is a power of two and can be compared exactly.
    tweens.to<int64_t>([&] { return i64; }, [&](const int64_t& v) { i64 = v; }, int64_t(1) << 40,
                       1.0f);
    tweens.to(&u32, uint32_t(0), 1.0f).setEase(Ease::InBack);  // undershoot clamps at 0
    tweens.to(&u64, uint64_t(3), 1.0f);
    tweens.to(&v3, engine::Vector3(2, 4, -6), 1.0f);
    tweens.to(&c, engine::Color(1, 0.5f, 0, 1), 1.0f);
    tweens.to(&rect, engine::Rect(10, 20, 30, 40), 1.0f);
    tweens.to(&insets, RectOffset{4, 0, 4, 3}, 1.0f);
    step(0.5f);
    // Integer kinds are rounded and not cut off: -10 + 21 * 0.5 = 0.5 becomes 1. Compound kinds
    // are blended field by field, so the insets go from 0, 10, -4, 3 to 2, 5, 0, 3.
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_EQ(i32, 1);  // 0.5 rounds away from zero
    EXPECT_EQ(i64, int64_t(1) << 39);
    EXPECT_EQ(u32, 11u);  // InBack at 0.5 is -0.0877: 10 + 0.877 rounds to 11
    EXPECT_EQ(u64, 2u);   // 1.5 rounds up
    EXPECT_FLOAT_EQ(v3.x, 1);
    EXPECT_FLOAT_EQ(v3.z, -3);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(rect.width, 15);
    EXPECT_EQ(insets, (RectOffset{2, 5, 0, 3}));
    step(0.5f);
    EXPECT_EQ(u32, 0u);
    EXPECT_EQ(i32, 11);
}

TEST_F(TweenTest, QuaternionTurnsAlongTheArc) {
    engine::Quaternion q = engine::Quaternion::identity();
    tweens.to(&q, engine::Quaternion::angleAxis(90, engine::Vector3(0, 1, 0)), 1.0f)
        .setLoops(2, LoopType::Incremental);
    step(0.5f);
    const engine::Quaternion half = engine::Quaternion::angleAxis(45, engine::Vector3(0, 1, 0));
    // The turn is about the Y axis, so y and w are the parts that change. A turn of 90 degrees is
    // at 45 half way.
    EXPECT_NEAR(q.y, half.y, 1e-5f);
    EXPECT_NEAR(q.w, half.w, 1e-5f);
    step(1.0f);  // incremental: the second loop turns on from 90 to 180 degrees
    const engine::Quaternion more = engine::Quaternion::angleAxis(135, engine::Vector3(0, 1, 0));
    EXPECT_NEAR(q.y, more.y, 1e-5f);
    EXPECT_NEAR(q.w, more.w, 1e-5f);
}

TEST_F(TweenTest, FirstValueTheSetterSeesIsTheStart) {
    // A tween over a curve's key times, from 0.5 to 2 in 1.5 s, inside a sequence.
    std::vector<float> seen;
    Sequence s = tweens.sequence();
    s.append(tweens.fromTo<float>([&](const float& t) { seen.push_back(t); }, 0.5f, 2.0f, 1.5f));
    EXPECT_FLOAT_EQ(s.duration(), 1.5f);
    // Six steps give seven values, since the start value is passed to the setter before the first
    // step's result. The tween covers 1.5 in 1.5 s, so each step adds 0.25, and the second value
    // is 0.75.
    step(0.25f, 6);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_FLOAT_EQ(seen.front(), 0.5f);
    EXPECT_FLOAT_EQ(seen[1], 0.75f);
    EXPECT_FLOAT_EQ(seen.back(), 2.0f);
}

TEST_F(TweenTest, PlainFunctionAccessors) {
    struct Box {
        float value = 1;
    } box;
    // These lambdas capture nothing. They reach the box through the untyped pointer handed to
    // to(), so the cast has to match the type of the object passed there, and the box has to
    // outlive the tween.
    Getter<float> get = [](void* b) { return static_cast<Box*>(b)->value; };
    Setter<float> set = [](void* b, const float& v) { static_cast<Box*>(b)->value = v; };
    tweens.to(get, set, &box, 3.0f, 1.0f);
    step(0.5f);
    EXPECT_FLOAT_EQ(box.value, 2);
}

// The new text replaces the old one character by character, and the rest of the old text stays
// visible until it is overwritten. Characters are counted, not bytes: each Chinese character takes
// several bytes in UTF-8 but still counts as one, so every quarter second adds one of the four.
TEST_F(TweenTest, TextIsTypedOut) {
    std::string text = "xxxx";
    std::vector<std::string> seen;
    tweens.toText([&] { return text; },
                  [&](const std::string& s) {
                      text = s;
                      seen.push_back(s);
                  },
                  "你好ab", 1.0f);
    // Four steps give five values, because the setter first receives the unchanged start text.
    step(0.25f, 4);
    EXPECT_THAT(seen, ElementsAre("xxxx", "你xxx", "你好xx", "你好ax", "你好ab"));
    std::string typed;
    tweens.fromToText([&](const std::string& s) { typed = s; }, "", "hello", 1.0f);
    // With an empty start text there is no old tail to show: 0.4 of five characters is two, hence
    // "he".
    step(0.4f);
    EXPECT_EQ(typed, "he");
}

}  // namespace
}  // namespace tween
