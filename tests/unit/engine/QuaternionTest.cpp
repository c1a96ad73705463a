// Rotation composition, Euler angles both ways, interpolation and look rotation.
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/engine/Quaternion.h"

using namespace engine;

// Checks rotations by turning known axes and by comparing quaternions built in different ways,
// since the same rotation can be stored with either sign. Euler angles are given as x, y, z in
// degrees and applied z first, then x, then y; the later tests build their inputs and expected
// values from that. The near3 and sameRotation helpers absorb rounding, while exactlyEquals is
// kept for degenerate input that must give the identity itself.
TEST(Quaternion, SingleAxisEulerRotationsTurnTheExpectedWay) {
    EXPECT_TRUE(near3(Quaternion::euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(near3(Quaternion::euler(90, 0, 0) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(near3(Quaternion::euler(0, 0, 90) * Vector3::right(), Vector3::up()));
    EXPECT_TRUE(near3(Quaternion::identity() * Vector3(1, 2, 3), Vector3(1, 2, 3)));
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // right -z-> up -x-> forward; the other order would leave it at up.
    EXPECT_TRUE(near3(Quaternion::euler(90, 0, 90) * Vector3::right(), Vector3::forward()));
    // forward -x-> down -y-> down.
    EXPECT_TRUE(near3(Quaternion::euler(90, 90, 0) * Vector3::forward(), Vector3::down()));
    // In a product the rightmost factor turns the vector first, so this reads roll 75, then pitch
    // -20, then yaw 30, the same as euler(-20, 30, 75).
    Quaternion composed = Quaternion::angleAxis(30, Vector3::up()) *
                          Quaternion::angleAxis(-20, Vector3::right()) *
                          Quaternion::angleAxis(75, Vector3::forward());
    EXPECT_TRUE(sameRotation(Quaternion::euler(-20, 30, 75), composed));
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    struct Case {
        Vector3 in;
        Vector3 out;  // eulerAngles() wraps into [0, 360)
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 170, 300}, {45, 170, 300}},
        {{80, 359, 1}, {80, 359, 1}},
        {{-85, 90, 180}, {275, 90, 180}},
        {{0, 720 + 15, 0}, {0, 15, 0}},
    };
    // Pitches stay strictly between -90 and 90 because a triple beyond that has a twin: (100, 0,
    // 0) is the same rotation as (80, 180, 180), so it need not come back as given. Wrapping turns
    // -85 into 275 and 735 into 15.
    for (const auto& c : cases) {
        Quaternion q = Quaternion::euler(c.in);
        Vector3 e = q.eulerAngles();
        EXPECT_TRUE(near3(e, c.out, 2e-3f)) << "in " << c.in;
        EXPECT_TRUE(sameRotation(Quaternion::euler(e), q)) << "in " << c.in;
    }
}

TEST(Quaternion, EulerAnglesAtGimbalLockKeepTheRotation) {
    for (float x : {90.0f, -90.0f}) {
        Quaternion q = Quaternion::euler(x, 30, 20);
        Vector3 e = q.eulerAngles();
        // At a pitch of 90 or -90, yaw and roll turn about the same vertical axis, so just their
        // combination can be recovered. Roll is expected as 0 and yaw carries the rest: (90, 30,
        // 20) equals (90, 10, 0), and (-90, 30, 20) equals (-90, 50, 0).
        EXPECT_NEAR(e.z, 0.0f, 1e-3f);
        EXPECT_TRUE(sameRotation(Quaternion::euler(e), q, 0.05f)) << e;
    }
}

TEST(Quaternion, AngleAxisAndBack) {
    // A turn of 120 degrees about the diagonal cycles the axes, right to up to forward. The axis
    // is passed with length √3 and comes back with length 1.
    Quaternion q = Quaternion::angleAxis(120, {1, 1, 1});
    EXPECT_TRUE(near3(q * Vector3::right(), Vector3::up()));
    float deg;
    Vector3 axis;
    q.toAngleAxis(deg, axis);
    EXPECT_NEAR(deg, 120.0f, 1e-3f);
    EXPECT_TRUE(near3(axis, Vector3(1, 1, 1).normalized()));
    // A zero axis has no direction to turn about, so the angle is ignored and the result is the
    // identity.
    EXPECT_TRUE(Quaternion::angleAxis(50, Vector3::zero()).exactlyEquals(Quaternion::identity()));
}

TEST(Quaternion, InverseMultiplyAndNormalize) {
    Quaternion q = Quaternion::euler(33, -71, 12);
    EXPECT_TRUE(sameRotation(q * q.inverse(), Quaternion::identity()));
    EXPECT_TRUE(near3(q.inverse() * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3)));
    Quaternion a = Quaternion::euler(0, 40, 0), b = Quaternion::euler(0, 50, 0);
    // Turns about the same axis add up: 40 + 50 = 90.
    EXPECT_TRUE(sameRotation(a * b, Quaternion::euler(0, 90, 0)));
    // Scaling the four parts by 3 leaves the rotation the same, so the inverse must still match
    // that of q. Normalizing has to bring the squared length from 9 back to 1.
    Quaternion scaled{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
    EXPECT_TRUE(sameRotation(scaled.inverse(), q.inverse()));
    Quaternion n = scaled.normalized();
    EXPECT_NEAR(Quaternion::dot(n, n), 1.0f, 1e-6f);
    // q and -q are the same rotation.
    EXPECT_TRUE(q == (Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_FALSE(q == Quaternion::identity());
}

TEST(Quaternion, SlerpAndAngle) {
    Quaternion a = Quaternion::identity(), b = Quaternion::euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::angle(a, b), 90.0f, 1e-3f);
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 0.5f), Quaternion::euler(0, 45, 0)));
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 0.25f), Quaternion::euler(0, 22.5f, 0)));
    // slerp clamps its factor to 1, so 3 stops at b; slerpUnclamped with 2 goes on to twice the
    // angle, 180 degrees.
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 3.0f), b));
    EXPECT_TRUE(sameRotation(Quaternion::slerpUnclamped(a, b, 2.0f), Quaternion::euler(0, 180, 0)));
    // Takes the short way even when b is stored with the opposite sign.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, negB, 0.5f), Quaternion::euler(0, 45, 0)));
    // Halfway between the two ends lerp agrees with slerp by symmetry, which is why this compares
    // at 0.5.
    EXPECT_TRUE(sameRotation(Quaternion::lerp(a, b, 0.5f), Quaternion::euler(0, 45, 0)));
    // The last argument is a largest step in degrees. 30 covers a third of the way, while 200
    // exceeds the 90 that remain and stops at b instead of overshooting.
    EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(a, b, 30), Quaternion::euler(0, 30, 0)));
    EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(a, b, 200), b));
}

TEST(Quaternion, LookRotation) {
    EXPECT_TRUE(sameRotation(Quaternion::lookRotation(Vector3::forward()), Quaternion::identity()));
    // The direction need not have length 1; equal parts of right and forward give a yaw of 45
    // degrees.
    Quaternion q = Quaternion::lookRotation({1, 0, 1});
    EXPECT_TRUE(sameRotation(q, Quaternion::euler(0, 45, 0)));
    q = Quaternion::lookRotation(Vector3::right(), Vector3::up());
    EXPECT_TRUE(near3(q * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(near3(q * Vector3::up(), Vector3::up()));
    // Up is bent to be perpendicular to forward.
    q = Quaternion::lookRotation(Vector3::forward(), {1, 1, 0});
    // This hint is already at right angles to forward, so it comes back with its direction
    // unchanged and its length brought to 1.
    EXPECT_TRUE(near3(q * Vector3::up(), Vector3(1, 1, 0).normalized()));
    // Up parallel to forward still faces forward.
    q = Quaternion::lookRotation(Vector3::up(), Vector3::up());
    // With both vectors parallel their cross product is zero and gives no sideways axis, so the
    // roll is left open and just the facing is checked.
    EXPECT_TRUE(near3(q * Vector3::forward(), Vector3::up()));
    EXPECT_TRUE(Quaternion::lookRotation(Vector3::zero()).exactlyEquals(Quaternion::identity()));
}

TEST(Quaternion, FromToRotation) {
    Quaternion q = Quaternion::fromToRotation(Vector3::up(), {0, 0, 5});
    EXPECT_TRUE(near3(q * Vector3::up(), Vector3::forward()));
    // Opposite vectors have no unique axis to turn about, and their cross product is zero. The
    // check therefore looks at where the vector ends up, not at the axis chosen.
    q = Quaternion::fromToRotation(Vector3::right(), Vector3::left());
    EXPECT_TRUE(near3(q * Vector3::right(), Vector3::left()));
}
