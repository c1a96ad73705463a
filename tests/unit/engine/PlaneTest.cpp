// Plane construction, signed distances and ray intersection.
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/engine/Plane.h"

using namespace engine;

// Checks planes stored as a unit normal plus an offset, where the signed distance of a point is
// dot(normal, point) + distance. The tests build planes from a normal and a point or from three
// points, then cast rays at a ground plane and feed the returned distance back through the ray.
// Here the normal (0, 2, 0) shrinks to up and the point at height 3 gives the offset -3, so a
// point at height 10 lies at 10 - 3 = 7.
TEST(Plane, FromNormalAndPoint) {
    Plane p({0, 2, 0}, Vector3(0, 3, 0));
    EXPECT_EQ(p.normal, Vector3::up());
    EXPECT_FLOAT_EQ(p.distance, -3.0f);
    EXPECT_FLOAT_EQ(p.getDistanceToPoint({5, 10, -1}), 7.0f);
    EXPECT_FLOAT_EQ(p.getDistanceToPoint({5, 1, -1}), -2.0f);
    EXPECT_TRUE(p.getSide({0, 4, 0}));
    EXPECT_FALSE(p.getSide({0, 2, 0}));
    EXPECT_TRUE(p.sameSide({0, 4, 0}, {9, 5, 9}));
    EXPECT_FALSE(p.sameSide({0, 4, 0}, {0, 2, 0}));
    EXPECT_TRUE(near3(p.closestPointOnPlane({1, 8, 2}), Vector3(1, 3, 2)));
    Plane f = p.flipped();
    EXPECT_FLOAT_EQ(f.getDistanceToPoint({5, 10, -1}), -7.0f);
}

TEST(Plane, FromThreePointsFollowsWindingOrder) {
    Plane p = Plane::fromPoints({0, 1, 0}, {1, 1, 0}, {0, 1, 1});
    // cross(+x, +z) = -y
    EXPECT_TRUE(near3(p.normal, Vector3::down()));
    // Height 1 is the plane itself. Since the normal points down, a point below it, at height 0,
    // counts as positive.
    EXPECT_NEAR(p.getDistanceToPoint({3, 1, 7}), 0.0f, 1e-6f);
    EXPECT_NEAR(p.getDistanceToPoint({3, 0, 7}), 1.0f, 1e-6f);
}

TEST(Plane, Raycast) {
    Plane ground(Vector3::up(), Vector3::zero());
    struct Case {
        Vector3 origin, dir;
        bool hit;
        float enter;
    } cases[] = {
        {{1, 5, 1}, {0, -1, 0}, true, 5.0f},
        {{0, 4, 0}, {0, -1, 1}, true, 4.0f * std::sqrt(2.0f)},  // direction is normalised
        {{1, 5, 1}, {0, 1, 0}, false, -5.0f},                   // plane behind the origin
        {{1, 5, 1}, {1, 0, 0}, false, 0.0f},                    // parallel
        {{0, -2, 0}, {0, 1, 0}, true, 2.0f},                    // from below
    };
    for (const auto& c : cases) {
        Ray ray(c.origin, c.dir);
        // Starts at a value no case expects, so the check on a miss proves that raycast writes the
        // distance even when it returns false: -5 for a plane behind the origin, 0 for a parallel
        // ray.
        float enter = 123.0f;
        EXPECT_EQ(ground.raycast(ray, enter), c.hit) << c.origin << c.dir;
        EXPECT_NEAR(enter, c.enter, 1e-5f) << c.origin << c.dir;
        if (c.hit) {
            EXPECT_NEAR(ground.getDistanceToPoint(ray.getPoint(enter)), 0.0f, 1e-5f);
        }
    }
    Ray ray({1, 5, 1}, {0, -1, 0});
    float enter = 0;
    ASSERT_TRUE(ground.raycast(ray, enter));
    EXPECT_EQ(ray.getPoint(enter), Vector3(1, 0, 1));
}
