// The shake tween: steps that lean back towards the start, sized by the factor, and the return
// to the start when it finishes.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "world/TweenShake.h"

namespace {

TEST(TweenShake, StepsLeanBackTowardsTheStartAndFinishThere) {
    engine::Engine e;
    engine::SceneObject& o = e.createObject("shaken");
    o.transform().setLocalPosition({1, 2, 3});
    auto& shake = o.addComponent<world::TweenShake>();
    shake.range = 0.5f;
    EXPECT_TRUE(shake.origin.exactlyEquals({1, 2, 3}));
    engine::Vector3 prev = shake.mPosition;
    for (float f : {0.2f, 0.6f, 1.0f, 0.8f, 0.4f, 0.1f}) {
        shake.sample(f, false);
        const engine::Vector3 now = o.transform().localPosition();
        EXPECT_FLOAT_EQ(shake.mRange, 0.5f * f);
        for (int axis = 0; axis < 2; ++axis) {
            const float d = now[axis] - prev[axis];
            EXPECT_LE(std::abs(d), shake.mRange + 1e-6f);
            // Above the start a coordinate only falls; at or below it, it only rises.
            if (prev[axis] > shake.origin[axis])
                EXPECT_LE(d, 0.0f);
            else
                EXPECT_GE(d, 0.0f);
        }
        EXPECT_EQ(now.z, 3.0f);
        EXPECT_TRUE(now.exactlyEquals(shake.mPosition));
        prev = now;
    }
    shake.sample(1.0f, true);
    EXPECT_TRUE(o.transform().localPosition().exactlyEquals({1, 2, 3}));
    EXPECT_TRUE(shake.mPosition.exactlyEquals({1, 2, 3}));
}

}  // namespace
