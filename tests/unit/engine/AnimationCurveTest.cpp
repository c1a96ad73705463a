// Curve evaluation against hand-computed Hermite values, clamping and key editing.
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/AnimationCurve.h"

using namespace engine;

// Checks how AnimationCurve computes values between, at and beyond its keys, and how editing
// changes the key list. The evaluation tests compare single times with values worked out by hand.
// The editing tests follow the index returned by each call and then compare the whole list, which
// stays sorted by time with no time used twice. Curves are local to each test, but within an
// editing test every step starts from the result of the one before.
TEST(AnimationCurve, HandComputedValues) {
    // Flat keys (0, 0) and (3, 40): value = 40 * (3s^2 - 2s^3) with s = t / 3.
    AnimationCurve flat{Keyframe(0, 0), Keyframe(3, 40)};
    // Keys (1, 2, out 3) and (3, 10, in -1): interval 2, so the Hermite tangents are 6 and -2.
    AnimationCurve sloped{Keyframe(1, 2, 0, 3), Keyframe(3, 10, -1, 0)};
    AnimationCurve line = AnimationCurve::linear(0, 0, 1, 1);
    // Worked for `sloped` at t = 1.5: s = 0.25, so the value is 0.84375 * 2 + 0.140625 * 6 +
    // 0.15625 * 10 + 0.046875 * 2 = 4.1875.
    struct Case {
        const AnimationCurve* curve;
        float t, expected;
    } cases[] = {
        {&flat, 0.0f, 0.0f},    {&flat, 1.0f, 40.0f * 7.0f / 27.0f},
        {&flat, 1.5f, 20.0f},   {&flat, 3.0f, 40.0f},
        {&sloped, 1.0f, 2.0f},  {&sloped, 1.5f, 4.1875f},
        {&sloped, 2.0f, 7.0f},  {&sloped, 2.5f, 9.3125f},
        {&sloped, 3.0f, 10.0f}, {&line, 0.25f, 0.25f},
        {&line, 0.5f, 0.5f},    {&line, 0.9f, 0.9f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve->evaluate(c.t), c.expected, 1e-5f) << c.t;
}

TEST(AnimationCurve, PicksTheSegmentHoldingTheTime) {
    // The segments differ in length: time 3 is halfway through the one from 2 to 4, so the value
    // is halfway from 10 to 0.
    AnimationCurve c{Keyframe(0, 0), Keyframe(1, 10), Keyframe(2, 10), Keyframe(4, 0)};
    EXPECT_NEAR(c.evaluate(0.5f), 5.0f, 1e-5f);
    EXPECT_NEAR(c.evaluate(1.0f), 10.0f, 1e-5f);
    EXPECT_NEAR(c.evaluate(1.7f), 10.0f, 1e-5f);
    EXPECT_NEAR(c.evaluate(3.0f), 5.0f, 1e-5f);
}

TEST(AnimationCurve, ClampsOutsideTheKeys) {
    // The steep tangents would show if the curve were extended along them: 0.99 would give 0.95
    // instead of 1.
    AnimationCurve c{Keyframe(1, 1, 5, 5), Keyframe(3, 0, -5, -5)};
    EXPECT_FLOAT_EQ(c.evaluate(-100.0f), 1.0f);
    EXPECT_FLOAT_EQ(c.evaluate(0.99f), 1.0f);
    EXPECT_FLOAT_EQ(c.evaluate(3.01f), 0.0f);
    EXPECT_FLOAT_EQ(c.evaluate(1e9f), 0.0f);
    EXPECT_FLOAT_EQ(AnimationCurve().evaluate(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(AnimationCurve{Keyframe(2, 7)}.evaluate(-1.0f), 7.0f);
    EXPECT_FLOAT_EQ(AnimationCurve{Keyframe(2, 7)}.evaluate(5.0f), 7.0f);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheValue) {
    float inf = std::numeric_limits<float>::infinity();
    // Only the left key's out tangent is infinite. The segment keeps that key's value 1 until time
    // 1, where the next key's 5 takes over.
    AnimationCurve c{Keyframe(0, 1, 0, inf), Keyframe(1, 5, 0, 0)};
    EXPECT_FLOAT_EQ(c.evaluate(0.999f), 1.0f);
    EXPECT_FLOAT_EQ(c.evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, Helpers) {
    // The slope is (0 - 10) / (4 - 2) = -5 and is stored in both tangents of both keys. At 3.5
    // this gives 10 - 5 * 1.5 = 2.5.
    AnimationCurve line = AnimationCurve::linear(2, 10, 4, 0);
    ASSERT_EQ(line.length(), 2);
    EXPECT_EQ(line[0], Keyframe(2, 10, -5, -5));
    EXPECT_EQ(line[1], Keyframe(4, 0, -5, -5));
    EXPECT_NEAR(line.evaluate(3.5f), 2.5f, 1e-5f);
    AnimationCurve k = AnimationCurve::constant(0, 2, 3);
    EXPECT_FLOAT_EQ(k.evaluate(1.3f), 3.0f);
    AnimationCurve ease = AnimationCurve::easeInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.evaluate(0.25f), 0.15625f, 1e-6f);  // 3s^2 - 2s^3
    EXPECT_NEAR(ease.evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(ease.startTime(), 0.0f);
    EXPECT_FLOAT_EQ(AnimationCurve::linear(0, 0, 1, 1).endTime(), 1.0f);
}

TEST(AnimationCurve, AddKeepsTimeOrderAndRejectsDuplicateTimes) {
    AnimationCurve c;
    EXPECT_EQ(c.addKey(2, 20), 0);
    // The result is the index where the key lands, so an earlier time takes index 0 and pushes the
    // first key back.
    EXPECT_EQ(c.addKey(0, 0), 0);
    EXPECT_EQ(c.addKey(1, 10), 1);
    EXPECT_EQ(c.addKey(Keyframe(3, 30, 1, 2, 4)), 3);
    EXPECT_EQ(c.addKey(1, 99), -1);
    std::vector<float> times, values;
    for (const auto& k : c.keys()) times.push_back(k.time), values.push_back(k.value);
    EXPECT_EQ(times, (std::vector<float>{0, 1, 2, 3}));
    // Time 1 still holds 10, so the refused key with 99 changed nothing.
    EXPECT_EQ(values, (std::vector<float>{0, 10, 20, 30}));
    EXPECT_EQ(c[3].tangentMode, 4);
}

TEST(AnimationCurve, MoveAndRemoveKeys) {
    AnimationCurve c{Keyframe(0, 0), Keyframe(1, 10), Keyframe(2, 20)};
    // The returned index is the one after reordering: moving time 0 to 1.5 puts the key between 1
    // and 2.
    EXPECT_EQ(c.moveKey(0, Keyframe(1.5f, 15)), 1);
    EXPECT_EQ(c.keys(), (std::vector<Keyframe>{{1, 10}, {1.5f, 15}, {2, 20}}));
    EXPECT_EQ(c.moveKey(1, Keyframe(1.5f, 16)), 1);  // same time, new value
    EXPECT_FLOAT_EQ(c[1].value, 16.0f);
    EXPECT_EQ(c.moveKey(1, Keyframe(2, 0)), -1);  // another key's time
    EXPECT_EQ(c.moveKey(5, Keyframe(9, 0)), -1);
    EXPECT_EQ(c.keys(), (std::vector<Keyframe>{{1, 10}, {1.5f, 16}, {2, 20}}));
    EXPECT_TRUE(c.removeKey(0));
    // Two keys are left after the removal, so index 2 is now out of range.
    EXPECT_FALSE(c.removeKey(2));
    EXPECT_FALSE(c.removeKey(-1));
    EXPECT_EQ(c.keys(), (std::vector<Keyframe>{{1.5f, 16}, {2, 20}}));
    EXPECT_FLOAT_EQ(c.evaluate(0), 16.0f);
}

TEST(AnimationCurve, ConstructionSortsAndDropsRepeatedTimes) {
    // Of the two keys at time 2, the one listed first is kept, so the value is 2 and not 5.
    AnimationCurve c{Keyframe(2, 2), Keyframe(0, 0), Keyframe(2, 5), Keyframe(1, 1)};
    EXPECT_EQ(c.keys(), (std::vector<Keyframe>{{0, 0}, {1, 1}, {2, 2}}));
}
