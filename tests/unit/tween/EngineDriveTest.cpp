// Tweens driven by the real engine: frame phases, engine time scale, log, safe mode, curves.
#include <gmock/gmock.h>

#include <stdexcept>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenManager.h"

namespace tween {
namespace {

using ::testing::ElementsAre;

class EngineDriveTest : public ::testing::Test {
protected:
    EngineDriveTest() {
        engine.clock().setTargetFrameRate(10);  // 0.1 s per frame, fixed step 0.02 s
        engine.log().clearSinks();
        // Captured after clearSinks, which would otherwise remove this sink as well. The tests
        // compare the complete list of lines.
        log = engine.log().capture();
        // With linear easing, a tween from 0 to 1 over one second has a value equal to its elapsed
        // seconds, which the expected numbers below rely on.
        tweens.settings().defaultEase = Ease::Linear;
    }

    engine::Engine engine;
    std::shared_ptr<engine::CaptureLogSink> log;
    // Installed by the member initialiser, after engine is built and before the constructor body
    // changes the settings. The fixture holds a reference and does not own the manager.
    TweenManager& tweens = TweenManager::install(engine);
};

TEST_F(EngineDriveTest, EachUpdateTypeRunsInItsPhase) {
    float normal = 0, late = 0, fixed = 0, lateSeenInUpdate = -1;
    tweens.to(&normal, 1.0f, 1.0f);
    tweens.to(&late, 1.0f, 1.0f).setUpdate(UpdateType::Late);
    tweens.to(&fixed, 1.0f, 1.0f).setUpdate(UpdateType::Fixed);
    // Keeps the value from the last Update phase. In the fifth frame the late tween has had four
    // late phases, hence 0.4, and the initial -1 would show that the callback never ran.
    engine.addFrameCallback(engine::FramePhase::Update, [&] { lateSeenInUpdate = late; });
    engine.runFrames(5);
    EXPECT_NEAR(normal, 0.5f, 1e-5f);
    EXPECT_NEAR(late, 0.5f, 1e-5f);
    // Five fixed steps of 0.02 s per frame make 25 steps, the same 0.5 s as the other two.
    EXPECT_NEAR(fixed, 0.5f, 1e-5f);
    EXPECT_NEAR(lateSeenInUpdate, 0.4f, 1e-5f);  // late runs after update
    EXPECT_EQ(TweenManager::of(engine), &tweens);
}

TEST_F(EngineDriveTest, EngineTimeScaleStopsAllButIndependentTweens) {
    float scaled = 0, independent = 0;
    tweens.to(&scaled, 1.0f, 1.0f);
    // The second argument makes the tween ignore the engine's time scale, so three frames still
    // add 0.3 s while the other tween gets no time.
    tweens.to(&independent, 1.0f, 1.0f).setUpdate(UpdateType::Normal, true);
    engine.clock().setTimeScale(0);
    engine.runFrames(3);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_NEAR(independent, 0.3f, 1e-5f);
}

TEST_F(EngineDriveTest, FailingCallbackGoesToTheEngineLog) {
    float a = 0, b = 0;
    tweens.to(&a, 1.0f, 0.1f).onComplete([] { throw std::runtime_error("no such label"); });
    tweens.to(&b, 1.0f, 0.2f);
    engine.runFrames(2);
    // a ends and throws in the first frame, while b needs the second one. Reaching 1 proves that
    // the exception did not stop the updates.
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_THAT(log->lines(), ElementsAre("[E] tween complete failed: no such label"));
}

TEST_F(EngineDriveTest, SafeModeKillsTweensOfDestroyedTargetsQuietly) {
    engine::SceneObject& obj = engine.createObject("mover");
    engine::Ref<engine::SceneObject> ref = obj.ref();
    int writes = 0, completes = 0;
    Tween t = tweens
                  .fromTo<engine::Vector3>(
                      [&, ref](const engine::Vector3& v) {
                          ++writes;
                          ref->transform().setLocalPosition(v);  // would crash once destroyed
                      },
                      engine::Vector3(0, 0, 0), engine::Vector3(1, 0, 0), 1.0f)
                  .setTarget(ref)
                  .onComplete([&] { ++completes; });
    engine.runFrames(2);
    EXPECT_EQ(writes, 3);  // the start value, then two frames
    EXPECT_NEAR(obj.transform().localPosition().x, 0.2f, 1e-5f);
    engine.destroy(obj);
    engine.runFrames(3);
    EXPECT_FALSE(t.isActive());
    // Still 3, so not even the first frame after destroy may call the setter. The tween is killed
    // and not completed, which is why onComplete stays silent too.
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(EngineDriveTest, SafeModeAlsoCoversTweensInsideSequences) {
    engine::SceneObject& obj = engine.createObject("label");
    float other = 0;
    int writes = 0;
    Tween nested = tweens.fromTo<float>([&](const float&) { ++writes; }, 0.0f, 1.0f, 1.0f)
                       .setTarget(obj.ref());
    Sequence s = tweens.sequence();
    // join starts the second tween together with the nested one. Losing the nested target must
    // remove that tween alone: the sequence stays active and other reaches 0.2 after two frames.
    s.append(nested).join(tweens.to(&other, 1.0f, 1.0f));
    engine.runFrames(1);
    engine.destroyImmediate(obj);
    engine.runFrames(1);
    EXPECT_FALSE(nested.isActive());
    EXPECT_TRUE(s.isActive());
    EXPECT_EQ(writes, 2);
    EXPECT_NEAR(other, 0.2f, 1e-5f);
}

TEST_F(EngineDriveTest, WithoutSafeModeTheTweenKeepsRunning) {
    tweens.settings().safeMode = false;
    engine::SceneObject& obj = engine.createObject("mover");
    engine::Ref<engine::SceneObject> ref = obj.ref();
    int writes = 0, lostWrites = 0;
    Tween t = tweens
                  .fromTo<float>(
                      [&, ref](const float&) {
                          ++writes;
                          // Tests the reference without following it, as the object is gone by
                          // then.
                          if (!ref) ++lostWrites;
                      },
                      0.0f, 1.0f, 1.0f)
                  .setTarget(ref);
    engine.runFrames(1);
    engine.destroyImmediate(obj);
    engine.runFrames(2);
    EXPECT_TRUE(t.isActive());
    // One write of the start value, one frame with the object alive and two after its destruction;
    // the last two are the lost writes.
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(lostWrites, 2);
}

TEST_F(EngineDriveTest, CurveEaseMapsTimeToProgress) {
    float v = 0;
    // Progress runs twice as fast and then holds: (0,0) to (0.5,1) to (1,1).
    engine::AnimationCurve curve = engine::AnimationCurve::linear(0, 0, 0.5f, 1);
    curve.addKey(1, 1);
    tweens.to(&v, 10.0f, 1.0f).setEase(curve);
    engine.runFrames(2);
    EXPECT_NEAR(v, 10 * curve.evaluate(0.2f), 1e-4f);
    // At 0.2 s the curve gives 0.4, and 10 * 0.4 = 4. The literal is checked besides evaluate() so
    // that a fault in the curve itself cannot hide in both sides of the comparison.
    EXPECT_NEAR(v, 4.0f, 1e-4f);
    engine.runFrames(8);
    EXPECT_NEAR(v, 10.0f, 1e-4f);
}

TEST_F(EngineDriveTest, DetachStopsDrivingAndReportsInTheEditor) {
    float v = 0;
    tweens.to(&v, 1.0f, 1.0f);
    tweens.settings().editorReport = true;
    // The report needs the editor platform as well as the setting, so both are in place before
    // detach() writes it.
    engine.app().setPlatform(engine::Platform::LinuxEditor);
    engine.runFrames(1);
    tweens.detach();
    engine.runFrames(1);
    // One frame before detach gives 0.1, and the frame after it adds nothing. The tween is left
    // unfinished, so the report counts it as active and playing.
    EXPECT_NEAR(v, 0.1f, 1e-5f);
    EXPECT_EQ(tweens.engine(), nullptr);
    EXPECT_THAT(log->lines(),
                ElementsAre("[I] tween report: tweens: 1 active, 1 playing, 0 pooled"));
}

}  // namespace
}  // namespace tween
