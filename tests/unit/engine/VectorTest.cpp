// Vector arithmetic, approximate equality and the direction helpers.
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

using namespace engine;

// The other tests here compare vectors with EXPECT_EQ, which uses this approximate equality. The
// offsets are well above the float spacing near 3, about 2.4e-7, so adding them really changes the
// component.
TEST(Vector, EqualityIsSquaredDistanceBelowOneTenBillionth) {
    Vector3 a{1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(a == Vector3(1.0f, 2.0f, 3.0f + 5e-6f));   // 2.5e-11
    EXPECT_FALSE(a == Vector3(1.0f, 2.0f, 3.0f + 2e-5f));  // 4e-10
    EXPECT_TRUE(a != Vector3(1.0f, 2.0f + 2e-5f, 3.0f));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(3e-6f, 3e-6f));   // 1.8e-11
    EXPECT_FALSE(Vector2(0, 0) == Vector2(1e-5f, 1e-5f));  // 2e-10
    EXPECT_TRUE(Vector4(1, 1, 1, 1) == Vector4(1, 1, 1, 1 + 5e-6f));
    EXPECT_FALSE(Vector4(1, 1, 1, 1) == Vector4(1, 1, 1, 1 + 2e-5f));
    // The exact comparison rejects the same 5e-6 difference that == accepts.
    EXPECT_FALSE(a.exactlyEquals(Vector3(1.0f, 2.0f, 3.0f + 5e-6f)));
}

// Each product follows the cycle right, up, forward; swapping two operands would flip the sign.
// The dot product is 4 - 10 + 18 = 12.
TEST(Vector, CrossFollowsAxisOrder) {
    EXPECT_EQ(Vector3::cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_FLOAT_EQ(Vector3::dot({1, 2, 3}, {4, -5, 6}), 12.0f);
}

TEST(Vector, NormalizedAndMagnitude) {
    Vector3 v{3, 0, 4};
    EXPECT_FLOAT_EQ(v.magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(v.sqrMagnitude(), 25.0f);
    EXPECT_EQ(v.normalized(), Vector3(0.6f, 0.0f, 0.8f));
    // A vector this short gives exact zero instead of a unit vector made from noise. Plain ==
    // would not prove that, since it already takes the input itself for zero (1e-12 is below the
    // limit).
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().exactlyEquals(Vector3::zero()));
    EXPECT_EQ(Vector2(0, -2).normalized(), Vector2(0, -1));
    EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).magnitude(), 2.0f);
    Vector2 w{6, 8};
    // normalize changes the vector in place, while normalized returns the result: 6 / 10 and 8 /
    // 10.
    w.normalize();
    EXPECT_EQ(w, Vector2(0.6f, 0.8f));
}

TEST(Vector, LerpClampsAndUnclampedExtrapolates) {
    Vector3 a{0, 0, 0}, b{10, -10, 2};
    EXPECT_EQ(Vector3::lerp(a, b, 0.25f), Vector3(2.5f, -2.5f, 0.5f));
    // The factor is held to 0..1, so 2 gives b and -1 gives a; the unclamped form goes on to twice
    // b.
    EXPECT_EQ(Vector3::lerp(a, b, 2.0f), b);
    EXPECT_EQ(Vector3::lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vector3::lerpUnclamped(a, b, 2.0f), Vector3(20, -20, 4));
    EXPECT_EQ(Vector2::lerp({0, 0}, {4, 8}, 0.5f), Vector2(2, 4));
}

TEST(Vector, AnglesProjectionsAndDistances) {
    EXPECT_NEAR(Vector3::angle(Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::angle({1, 1, 0}, Vector3::right()), 45.0f, 1e-4f);
    EXPECT_NEAR(Vector3::angle(Vector3::right(), Vector3::left()), 180.0f, 1e-4f);
    // A zero vector has no direction; the answer is 0, not a NaN from dividing by its length.
    EXPECT_FLOAT_EQ(Vector3::angle(Vector3::zero(), Vector3::up()), 0.0f);
    // The angle is unsigned, so a clockwise quarter turn also gives +90.
    EXPECT_NEAR(Vector2::angle({1, 0}, {0, -1}), 90.0f, 1e-4f);
    // The axis need not be unit length: 8 / 4 = 2 times (0, 2, 0) is (0, 4, 0).
    EXPECT_EQ(Vector3::project({3, 4, 5}, {0, 2, 0}), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::projectOnPlane({3, 4, 5}, Vector3::up()), Vector3(3, 0, 5));
    EXPECT_FLOAT_EQ(Vector3::distance({1, 1, 1}, {1, 4, 5}), 5.0f);
    EXPECT_EQ(Vector3::moveTowards({0, 0, 0}, {10, 0, 0}, 3.0f), Vector3(3, 0, 0));
    // The step is cut to the remaining distance, so the target is not overshot.
    EXPECT_EQ(Vector3::moveTowards({0, 0, 0}, {1, 0, 0}, 3.0f), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::scale({1, 2, 3}, {2, 3, 4}), Vector3(2, 6, 12));
    EXPECT_EQ(Vector3::min({1, 5, 3}, {2, 4, 3}), Vector3(1, 4, 3));
    EXPECT_EQ(Vector3::max({1, 5, 3}, {2, 4, 3}), Vector3(2, 5, 3));
}

TEST(Vector, ConversionsAndIndexing) {
    Vector3 v(Vector2(1, 2), 3);
    EXPECT_EQ(v, Vector3(1, 2, 3));
    EXPECT_EQ(v.xy(), Vector2(1, 2));
    Vector4 h(v, 1.0f);
    EXPECT_EQ(h.xyz(), v);
    // Indexing gives a writable reference, so the sum becomes 1 + 7 + 3 = 11.
    v[1] = 7;
    EXPECT_FLOAT_EQ(v[0] + v[1] + v[2], 11.0f);
    EXPECT_FLOAT_EQ(h[3], 1.0f);
}
