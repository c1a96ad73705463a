// Delay hides its object at once and shows it again after its delay.
#include <gtest/gtest.h>

#include "boot/Delay.h"
#include "platform/engine/Engine.h"

namespace {

TEST(Delay, HidesAtOnceAndShowsAfterTheDelay) {
    engine::Engine engine;
    engine.clock().setTargetFrameRate(10);  // 0.1 s per frame in fixed-step mode
    auto& object = engine.createObject("Banner");
    auto& child = engine.createObject("Text");
    child.transform().setParent(&object.transform());
    object.addComponent<boot::Delay>().delayTime = 0.5f;

    engine.runFrames(1);
    EXPECT_FALSE(object.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    engine.runFrames(3);
    EXPECT_FALSE(object.activeSelf());
    engine.runFrames(3);
    EXPECT_TRUE(object.activeSelf());
    EXPECT_TRUE(child.activeInHierarchy());
}

TEST(Delay, ObjectDestroyedWhileHiddenIsLeftAlone) {
    engine::Engine engine;
    auto& object = engine.createObject("Banner");
    object.addComponent<boot::Delay>().delayTime = 0.1f;
    engine.runFrames(1);
    engine.destroy(object);
    engine.runFrames(10);  // the pending re-show must find nothing to touch
    EXPECT_EQ(nullptr, engine.findObject("Banner"));
}

}  // namespace
