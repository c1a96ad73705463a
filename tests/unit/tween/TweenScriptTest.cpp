// Tweens and sequences driven from Lua, with script callbacks, through the registered names.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/State.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenScript.h"

namespace tween {
namespace {

using ::testing::ElementsAre;

class TweenScriptTest : public ::testing::Test {
protected:
    TweenScriptTest() {
        // Without auto-play a script tween stands still until Play, so a script can finish its
        // chain of setters and callbacks first.
        tweens.settings().defaultAutoPlay = AutoPlay::None;
        tweens.settings().defaultEase = Ease::Linear;
        // The text arrives as a view and is stored as a string of its own, so the lines can be
        // checked after the report has returned. The level is dropped.
        tweens.setLogSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
        script::Registry r = state.registry();
        registerTweens(r, tweens);
    }

    // The calls in one test share a single Lua state: globals set by one chunk can be read by the
    // next, while locals end with their chunk. Values needed after a frame step therefore have to
    // be global.
    void run(const std::string& code) { state.doString(code, "test"); }
    // Steps frames of dt seconds, then runs the script's checks.
    void frames(int n, float dt = 0.25f) {
        // Scaled and unscaled time get the same delta, so just the tween time scales can change
        // the speed.
        for (int i = 0; i < n; ++i) tweens.update(UpdateType::Normal, dt, dt);
    }

    TweenManager tweens;
    script::State state;
    std::vector<std::string> lines;
};

TEST_F(TweenScriptTest, TweenWithScriptGetterSetterAndCallbacks) {
    run(R"(
        value, events = 2, {}
        local t = Tween.To(function() return value end, function(v) value = v end, 6, 1)
        t:SetEase(Ease.Linear)
         :OnStart(function() events[#events + 1] = "start" end)
         :OnComplete(function() events[#events + 1] = "complete " .. value end)
        assert(not t:IsPlaying(), "tweens wait for Play")
        t:Play()
        tween = t
    )");
    // Two frames make 0.5 s of a 1 s tween, so the value is 2 + (6 - 2) * 0.5 = 4.
    frames(2);
    run(R"(
        assert(value == 4, "half way: " .. value)
        assert(tween:IsPlaying())
        assert(math.abs(tween:Elapsed() - 0.5) < 1e-6)
    )");
    // The complete event records 6, so the setter has to receive the end value before OnComplete
    // runs.
    frames(2);
    run(R"(
        assert(value == 6, value)
        assert(#events == 2 and events[1] == "start" and events[2] == "complete 6",
               table.concat(events, ","))
        assert(not tween:IsActive(), "killed when complete")
    )");
}

// The timeline is a from 0 to 0.5, the interval to 1, the callback at 1 and b from 1 to 1.5. Each
// frame is 0.25 s, so the checks fall after 0.5, 1, 1.25 and 1.5 s.
TEST_F(TweenScriptTest, SequenceWithIntervalAndCallbacksInOrder) {
    run(R"(
        order, a, b = {}, 0, 0
        local s = Tween.Sequence()
        s:AppendCallback(function() order[#order + 1] = "begin" end)
         :Append(Tween.FromTo(function(v) a = v end, 0, 10, 0.5))
         :AppendInterval(0.5)
         :AppendCallback(function() order[#order + 1] = "after interval a=" .. a end)
         :Append(Tween.FromTo(Tween.IntSetter(function(v) b = v end), 0, 3, 0.5)
                     :OnComplete(function() order[#order + 1] = "b=" .. b end))
        s:OnComplete(function() order[#order + 1] = "done" end)
        assert(math.abs(s:Duration() - 1.5) < 1e-6)
        s:Play()
    )");
    frames(2);
    run(R"(assert(a == 10 and #order == 1, a))");
    // The playhead lands exactly on 1, where the callback fires and b is due to start; b still has
    // its start value 0.
    frames(2);
    run(R"(
        assert(order[2] == "after interval a=10", order[2])
        assert(b == 0, b)
    )");
    frames(1);
    run(R"(assert(b == 2, "integer tween rounds 1.5 up: " .. b))");
    // The last frame ends b and the sequence together; b's value, its callback and the sequence's
    // callback follow in that order.
    frames(1);
    run(R"(
        local text = table.concat(order, ",")
        assert(text == "begin,after interval a=10,b=3,done", text)
    )");
}

// The setter stores v before it raises the error, so x shows that the tween keeps advancing and
// calling it after each failure.
TEST_F(TweenScriptTest, FailingScriptCallbackIsReportedAndOthersGoOn) {
    run(R"(
        x, y = 0, 0
        Tween.FromTo(function(v) x = v; error("broken " .. v) end, 0, 1, 1):Play()
        Tween.FromTo(function(v) y = v end, 0, 1, 1):Play()
    )");
    frames(2);
    run(R"(assert(x == 0.5 and y == 0.5, x .. " " .. y))");
    // Two frames give three reports because the start value 0 is written before the first progress
    // value, 0.25. The healthy tween adds none.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("broken 0"));
    EXPECT_THAT(lines[1], ::testing::HasSubstr("broken 0.25"));
    EXPECT_THAT(lines[2], ::testing::HasSubstr("broken 0.5"));
}

// A Lua function does not tell which kind of value it takes, so the wrappers choose it: text,
// double or unsigned 64-bit integer. Half way, the text has two of its four characters and the
// integer is 500 of 1000.
TEST_F(TweenScriptTest, TypedCallbacksPickTheValueKind) {
    run(R"(
        text, big, d = "", 0, 0
        Tween.FromTo(Tween.StringSetter(function(s) text = s end), "", "abcd", 1):Play()
        Tween.FromTo(Tween.DoubleSetter(function(v) d = v end), 0, 1, 1):Play()
        Tween.To(Tween.ULongGetter(function() return big end),
                 Tween.ULongSetter(function(v) big = v end), 1000, 1):Play()
    )");
    frames(2);
    run(R"(
        assert(text == "ab", text)
        assert(d == 0.5, d)
        assert(big == 500, big)
    )");
}

// Tween.Callback ties the function to the table and passes it as self, so bump finds its own n.
// The counter is also kept in a global, since the local is gone when the second chunk runs.
TEST_F(TweenScriptTest, InsetsAndCallbacksBoundToATable) {
    run(R"(
        last = nil
        local counter = {n = 0}
        function counter.bump(self) self.n = self.n + 1 end
        counter_ref = counter
        Tween.FromTo(Tween.RectOffsetSetter(function(r) last = r end),
                     RectOffset.New(0, 0, 0, 0), RectOffset.New(10, 20, -30, 40), 1)
            :OnUpdate(Tween.Callback(counter.bump, counter))
            :Play()
    )");
    // Half way each inset is half of its end value, the negative one included: 5, 10, -15 and 20.
    // OnUpdate has run once per frame, so n is 2.
    frames(2);
    run(R"(
        assert(last.left == 5 and last.right == 10 and last.top == -15 and last.bottom == 20,
               last.left .. " " .. last.right .. " " .. last.top .. " " .. last.bottom)
        assert(counter_ref.n == 2, counter_ref.n)
    )");
}

TEST_F(TweenScriptTest, PauseAllPlayAllAndGlobalTimeScale) {
    run(R"(
        v = 0
        Tween.FromTo(function(x) v = x end, 0, 1, 1):Play()
        assert(Tween.PauseAll() == 1)
    )");
    // This frame falls while everything is paused; v has to stay at 0 and the time must not be
    // made up later.
    frames(1);
    run(R"(
        assert(v == 0)
        assert(Tween.PlayAll() == 1)
        Tween.SetGlobalTimeScale(2)
        assert(Tween.GlobalTimeScale() == 2)
    )");
    // At a global scale of 2 one frame of 0.25 s counts as 0.5 s, which takes v from 0 to 0.5.
    frames(1);
    run(R"(assert(v == 0.5, v))");
}

TEST_F(TweenScriptTest, LoopsAndYoyoFromScript) {
    run(R"(
        v, steps = 0, 0
        Tween.FromTo(function(x) v = x end, 0, 1, 0.5)
            :SetLoops(2, LoopType.Yoyo)
            :OnStep(function() steps = steps + 1 end)
            :Play()
    )");
    // After 0.75 s the tween is 0.25 s into its backward loop of 0.5 s, so v is 0.5 again with one
    // step done. The next frame ends the last loop, which also counts as a step.
    frames(3);
    run(R"(assert(v == 0.5 and steps == 1, v .. " " .. steps))");
    frames(1);
    run(R"(assert(v == 0 and steps == 2, v .. " " .. steps))");
}

// With the engine's types bound and the tweens on the engine's frame loop (10 frames a second).
class TweenScriptEngineTest : public ::testing::Test {
protected:
    TweenScriptEngineTest() {
        // At this rate each engine frame is 0.1 s, the unit in which the tests below count.
        engine.clock().setTargetFrameRate(10);
        // Existing sinks are removed first, so the capture added next is the one place where log
        // lines go.
        engine.log().clearSinks();
        log = engine.log().capture();
        tweens.settings().defaultAutoPlay = AutoPlay::None;
        tweens.settings().defaultEase = Ease::Linear;
        // Attaching lets the engine's frames drive the tweens; these tests call runFrames and do
        // not update the manager themselves.
        tweens.attach(engine);
        script::bindEngine(state, engine);
        script::Registry r = state.registry();
        registerTweens(r, tweens);
    }

    void run(const std::string& code) { state.doString(code, "test"); }

    engine::Engine engine;
    std::shared_ptr<engine::CaptureLogSink> log;
    TweenManager tweens;
    script::State state;
};

TEST_F(TweenScriptEngineTest, VectorTweenWithACurveEase) {
    run(R"(
        -- Progress runs twice as fast and then holds: (0,0) to (0.5,1) to (1,1).
        local curve = AnimationCurve.Linear(0, 0, 0.5, 1)
        curve:AddKey(1, 1)
        pos = Vector3.New(0, 0, 0)
        Tween.To(function() return pos end, function(v) pos = v end, Vector3.New(2, 4, -6), 1)
            :SetEase(curve)
            :Play()
    )");
    // The curve reaches 1 at half time, so at 0.2 it gives 0.2 / 0.5 = 0.4, and x is 2 * 0.4 = 0.8
    // and z -6 * 0.4 = -2.4.
    engine.runFrames(2);  // 0.2 s: the curve is at 0.4
    run(R"(
        assert(math.abs(pos.x - 0.8) < 1e-5 and math.abs(pos.z + 2.4) < 1e-5, tostring(pos))
    )");
    // Ten frames make the full second. The curve ends on 1, so the position is compared with the
    // target exactly.
    engine.runFrames(8);
    run(R"(assert(pos == Vector3.New(2, 4, -6), tostring(pos)))");
}

TEST_F(TweenScriptEngineTest, SafeModeTargetFromScript) {
    engine::SceneObject& obj = engine.createObject("label");
    // push leaves the object on top of the Lua stack, and lua_setglobal pops it and makes it the
    // global that the script passes to SetTarget.
    script::push(state.L(), &obj);
    lua_setglobal(state.L(), "label");
    run(R"(
        writes = 0
        t = Tween.FromTo(function(v) writes = writes + 1 end, 0, 1, 1):SetTarget(label):Play()
    )");
    // One frame gives two writes, the start value and the value at 0.1 s.
    engine.runFrames(1);
    engine.destroyImmediate(obj);
    // With its target destroyed the tween writes nothing more and is killed: the count stays at 2,
    // and the log has to stay empty because this is not an error.
    engine.runFrames(2);
    run(R"(assert(writes == 2 and not t:IsActive(), writes))");
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(TweenScriptEngineTest, FailingScriptCallbackReachesTheEngineLog) {
    run(R"(
        done = false
        Tween.FromTo(function() end, 0, 1, 0.1):OnComplete(function() error("no label") end):Play()
        Tween.FromTo(function() end, 0, 1, 0.2):OnComplete(function() done = true end):Play()
    )");
    // The first tween ends and fails in frame one, the second ends in frame two. The second
    // callback has to run in spite of the failure, and the single log line names the kind of
    // callback that failed.
    engine.runFrames(2);
    run(R"(assert(done))");
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::StartsWith("[E] tween complete failed: "));
    EXPECT_THAT(lines[0], ::testing::HasSubstr("no label"));
}

}  // namespace
}  // namespace tween
