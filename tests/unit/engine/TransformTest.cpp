// Transform hierarchy maths: world/local round trips, conversions, re-parenting, rotations.
#include <gtest/gtest.h>

#include "LifecycleRecorder.h"

using namespace engine;
using namespace enginetest;

namespace {

// The tolerance bounds each axis on its own, not the distance between the two vectors.
void expectNear(Vector3 want, Vector3 got, float tol = 1e-4f) {
    EXPECT_NEAR(want.x, got.x, tol);
    EXPECT_NEAR(want.y, got.y, tol);
    EXPECT_NEAR(want.z, got.z, tol);
}

void expectSameRotation(Quaternion a, Quaternion b) {
    EXPECT_NEAR(1.0f, std::fabs(Quaternion::dot(a, b)), 1e-4f);
}

class Transforms : public ::testing::Test {
protected:
    // The references below are bound in declaration order, so the engine has to stay ahead of
    // them.
    QuietEngine q;
    Engine& e = q.engine;
    Transform& a = e.createObject("a").transform();
    Transform& b = e.createObject("b").transform();
    Transform& c = e.createObject("c").transform();
    // Builds the chain a > b > c. Each link is made with false, and the local values are then set
    // relative to the new parent. The tests depend on these numbers.
    void SetUp() override {
        a.setLocalPosition({1, 2, 3});
        a.setLocalEulerAngles({0, 90, 0});
        a.setLocalScale({2, 2, 2});
        b.setParent(&a, false);
        b.setLocalPosition({1, 0, 0});
        b.setLocalEulerAngles({0, 0, 90});
        c.setParent(&b, false);
        c.setLocalPosition({0, 1, 0});
        c.setLocalScale({1, 3, 1});
    }
};

TEST_F(Transforms, WorldValuesComposeDownTheHierarchy) {
    // a turns +x into -z (90 degrees about y) and doubles lengths.
    expectNear({1, 2, 1}, b.position());
    // Parent rotation comes first in the product; swapping the factors gives a different turn.
    expectSameRotation(Quaternion::euler(0, 90, 0) * Quaternion::euler(0, 0, 90), b.rotation());
    // In a's space, c's offset (0, 1, 0) turns to (-1, 0, 0) and cancels b's (1, 0, 0), so c lands
    // on a's own position, (1, 2, 3).
    expectNear(b.transformPoint({0, 1, 0}), c.position());
    // Scales multiply down the chain: 2 * 1 * 1, 2 * 1 * 3 and 2 * 1 * 1.
    expectNear({2, 6, 2}, c.lossyScale());
}

TEST_F(Transforms, PointDirectionAndVectorConversionsRoundTrip) {
    const Vector3 samples[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}, {100, -100, 0.25f}};
    for (Transform* t : {&a, &b, &c}) {
        for (Vector3 p : samples) {
            expectNear(p, t->inverseTransformPoint(t->transformPoint(p)), 1e-3f);
            expectNear(p, t->inverseTransformDirection(t->transformDirection(p)));
            expectNear(p, t->inverseTransformVector(t->transformVector(p)), 1e-3f);
        }
        // Directions keep their length; vectors carry the scale.
        EXPECT_NEAR(1.0f, t->transformDirection({0, 0, 1}).magnitude(), 1e-5f);
    }
    EXPECT_NEAR(2.0f, a.transformVector({0, 0, 1}).magnitude(), 1e-5f);
    expectNear({2, 0, 0}, a.transformVector({0, 0, 1}));  // +z turns to +x, doubled
}

TEST_F(Transforms, SettingWorldValuesRoundTrips) {
    c.setPosition({5, -6, 7});
    expectNear({5, -6, 7}, c.position());
    Quaternion turn = Quaternion::euler(10, 20, 30);
    c.setRotation(turn);
    expectSameRotation(turn, c.rotation());
    c.setEulerAngles({0, 45, 0});
    expectNear({0, 45, 0}, c.eulerAngles());
    // A parent move carries the child (the cached world matrix is refreshed).
    Vector3 before = c.position();
    // a has no parent, so its local move is a world move. Its scale of 2 stretches its children's
    // offsets but not this step, and c shifts by exactly 10.
    a.setLocalPosition(a.localPosition() + Vector3{10, 0, 0});
    expectNear(before + Vector3{10, 0, 0}, c.position());
}

TEST_F(Transforms, ReparentingKeepsWorldPoseOrLocalValues) {
    Vector3 pos = c.position();
    Quaternion rot = c.rotation();
    Vector3 scale = c.lossyScale();
    c.setParent(nullptr, true);
    expectNear(pos, c.position());
    expectSameRotation(rot, c.rotation());
    // Without a parent the local scale is the world scale, so c must now hold (2, 6, 2) itself.
    expectNear(scale, c.localScale(), 1e-3f);
    c.setParent(&a, true);
    expectNear(pos, c.position());
    expectSameRotation(rot, c.rotation());
    expectNear(scale, c.lossyScale(), 1e-3f);

    Vector3 local = b.localPosition();
    // With false the local values stay and the world pose changes: b's local (1, 0, 0) becomes its
    // world position.
    b.setParent(nullptr, false);
    expectNear(local, b.position());
    EXPECT_EQ(nullptr, b.parent());
}

// A refused call returns false and leaves the old parent in place. Accepting a under c would close
// the loop a > b > c > a, and walks up to the root would not end.
TEST_F(Transforms, ParentCyclesAreRefused) {
    EXPECT_FALSE(a.setParent(&c));
    EXPECT_FALSE(a.setParent(&a));
    EXPECT_EQ(nullptr, a.parent());
    EXPECT_TRUE(c.isChildOf(a));
}

TEST_F(Transforms, RotateTranslateLookAt) {
    Transform& t = e.createObject("t").transform();
    t.setParent(&a, false);
    t.setLocalRotation(Quaternion::identity());
    Quaternion world0 = t.rotation();
    t.rotate({0, 0, 1}, 90, Space::Self);
    // A turn in Self space multiplies on the right, one in World space on the left. The local
    // rotation is reset in between so that both start from world0.
    expectSameRotation(world0 * Quaternion::angleAxis(90, {0, 0, 1}), t.rotation());
    t.setLocalRotation(Quaternion::identity());
    t.rotate({0, 0, 1}, 90, Space::World);
    expectSameRotation(Quaternion::angleAxis(90, {0, 0, 1}) * world0, t.rotation());

    t.setParent(nullptr, false);
    t.setPosition({0, 0, 0});
    t.setRotation(Quaternion::euler(0, 90, 0));
    // After 90 degrees about y the object's own +z points along world +x, so the same vector moves
    // it along x in Self space and along z in World space.
    t.translate({0, 0, 1}, Space::Self);
    expectNear({1, 0, 0}, t.position());
    t.translate({0, 0, 1}, Space::World);
    expectNear({1, 0, 1}, t.position());

    t.lookAt(Vector3{1, 0, 11});
    expectNear({0, 0, 1}, t.forward());
    // The target is straight overhead, so the view direction is parallel to world up and the roll
    // is undetermined; just the forward axis is checked.
    t.lookAt(Vector3{1, 5, 1});
    expectNear({0, 1, 0}, t.forward());

    t.setPosition({1, 0, 0});
    t.setRotation(Quaternion::identity());
    // Both the position and the orientation turn about the pivot: (1, 0, 0) swings to (0, 0, -1),
    // and forward goes from +z to +x.
    t.rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    expectNear({0, 0, -1}, t.position());
    expectNear({1, 0, 0}, t.forward());
}

TEST_F(Transforms, SiblingOrderAndChildPaths) {
    Transform& d = e.createObject("d").transform();
    Transform& f = e.createObject("f").transform();
    d.setParent(&a);
    f.setParent(&a);
    EXPECT_EQ(0, b.siblingIndex());
    EXPECT_EQ(2, f.siblingIndex());
    // The children go from b, d, f to f, b, d, then back to b, d, f after the move to last.
    f.setAsFirstSibling();
    EXPECT_EQ(&f, a.child(0));
    EXPECT_EQ(1, b.siblingIndex());
    f.setAsLastSibling();
    EXPECT_EQ(&f, a.child(2));
    // Paths start below the transform they are asked of, and a missing step gives null rather than
    // the deepest match.
    EXPECT_EQ(&c, a.find("b/c"));
    EXPECT_EQ(nullptr, a.find("b/x"));
    EXPECT_EQ(&c.sceneObject(), a.sceneObject().find("b/c"));
    EXPECT_EQ(&a, &c.root());
}

}  // namespace
