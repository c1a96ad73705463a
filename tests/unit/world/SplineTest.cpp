// Curves and splines in the scene: world transforms, segment choice, handle modes, loops,
// AddCurve, short splines, and the walker and decorator built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "unit/engine/MathTestUtil.h"
#include "world/BezierCurve.h"
#include "world/BezierSpline.h"
#include "world/SplineWalker.h"

namespace world {
namespace {

using engine::Vector3;
using Mode = BezierControlPointMode;

class SplineTest : public ::testing::Test {
protected:
    engine::Engine e;
    engine::SceneObject& holder = e.createObject("Spline");
    BezierSpline& spline = holder.addComponent<BezierSpline>();
};

TEST_F(SplineTest, CurveIsTransformedToWorldSpace) {
    auto& curve = holder.addComponent<BezierCurve>();
    holder.transform().setPosition({10, 0, 0});
    holder.transform().setLocalScale({2, 2, 2});
    // Reset points lie on x = 1..4: t = 0.5 is x = 2.5 locally, 15 in the world.
    EXPECT_TRUE(near3(curve.GetPoint(0.5f), {15, 0, 0}));
    EXPECT_TRUE(near3(curve.GetPoint(7.0f), {18, 0, 0})) << "clamped";
    // Local velocity 3 along x, scaled by 2.
    EXPECT_TRUE(near3(curve.GetVelocity(0.5f), {6, 0, 0}));
    EXPECT_TRUE(near3(curve.GetDirection(0.5f), {1, 0, 0}));
}

TEST_F(SplineTest, SegmentsAreChosenAcrossTheChain) {
    spline.AddCurve();  // points x = 1..7, two curves
    ASSERT_EQ(spline.ControlPointCount(), 7);
    EXPECT_EQ(spline.CurveCount(), 2);
    EXPECT_EQ(spline.modes.size(), 3u);
    struct Case {
        float t;
        float x;
    } cases[] = {{0.0f, 1}, {0.25f, 2.5f}, {0.5f, 4}, {0.75f, 5.5f},
                 {1.0f, 7}, {3.0f, 7},     {-1.0f, 1}};
    for (const Case& c : cases) EXPECT_TRUE(near3(spline.GetPoint(c.t), {c.x, 0, 0})) << c.t;
    EXPECT_TRUE(near3(spline.GetVelocity(0.75f), {3, 0, 0}));
    EXPECT_TRUE(near3(spline.GetPoint(std::nanf("")), {1, 0, 0})) << "NaN reads as the start";
}

TEST_F(SplineTest, JointsCarryTheirHandlesAndModesAreEnforced) {
    spline.AddCurve();
    spline.SetControlPoint(3, {4, 2, 0});  // joint 1 moves up by 2 with both handles
    EXPECT_TRUE(near3(spline.GetControlPoint(2), {3, 2, 0}));
    EXPECT_TRUE(near3(spline.GetControlPoint(4), {5, 2, 0}));
    spline.SetControlPoint(2, {3, 4, 0});  // free: the other handle stays
    EXPECT_TRUE(near3(spline.GetControlPoint(4), {5, 2, 0}));
    spline.SetControlPointMode(2, Mode::Mirrored);  // point 2 is fixed, point 4 mirrors it
    EXPECT_TRUE(near3(spline.GetControlPoint(4), {5, 0, 0}));
    EXPECT_EQ(spline.GetControlPointMode(4), Mode::Mirrored)
        << "a joint and its handles share a mode";
    spline.SetControlPointMode(3, Mode::Aligned);  // middle 3 is the joint: 2 fixed, 4 enforced
    // Direction of (joint - point 2) = (1, -2), kept at the current distance to point 4 (√5).
    EXPECT_TRUE(near3(spline.GetControlPoint(4), {5, 0, 0}));
    spline.SetControlPoint(4, {6, 2, 0});  // index past the middle: 4 fixed, 2 enforced
    const float len = Vector3::distance({4, 2, 0}, {3, 4, 0});
    EXPECT_TRUE(
        near3(spline.GetControlPoint(2), Vector3(4, 2, 0) - Vector3(2, 0, 0).normalized() * len));
}

TEST_F(SplineTest, LoopJoinsTheEndsAndEndJointsAreNotEnforcedWithoutIt) {
    spline.AddCurve();
    spline.SetControlPointMode(0, Mode::Mirrored);
    EXPECT_TRUE(near3(spline.GetControlPoint(1), {2, 0, 0})) << "first joint, no loop: untouched";
    spline.setLoop(true);
    EXPECT_EQ(spline.modes.back(), Mode::Mirrored);
    EXPECT_TRUE(near3(spline.GetControlPoint(6), spline.GetControlPoint(0)));
    // Joint 0 mirrors across the seam: fixed point 5 (points - 2), enforced point 1.
    Vector3 mirrored = spline.GetControlPoint(0) * 2.0f - spline.GetControlPoint(5);
    EXPECT_TRUE(near3(spline.GetControlPoint(1), mirrored));
    spline.SetControlPoint(0, {0, 1, 0});
    EXPECT_TRUE(near3(spline.GetControlPoint(6), {0, 1, 0})) << "the last point follows joint 0";
    spline.AddCurve();
    EXPECT_EQ(spline.ControlPointCount(), 10);
    EXPECT_TRUE(near3(spline.GetControlPoint(9), spline.GetControlPoint(0)));
}

TEST_F(SplineTest, ShortSplinesAndBadIndicesAreSafe) {
    spline.points = {{1, 2, 3}};
    spline.modes = {Mode::Free};
    EXPECT_EQ(spline.CurveCount(), 0);
    EXPECT_TRUE(near3(spline.GetPoint(0.5f), {1, 2, 3}));
    EXPECT_TRUE(near3(spline.GetVelocity(0.5f), {0, 0, 0}));
    spline.points.clear();
    EXPECT_TRUE(near3(spline.GetPoint(0.5f), holder.transform().position()));
    EXPECT_THROW(spline.GetControlPoint(0), std::out_of_range);
    EXPECT_THROW(spline.SetControlPoint(-1, {}), std::out_of_range);
    spline.AddCurve();  // from the origin
    EXPECT_EQ(spline.ControlPointCount(), 4);
    EXPECT_TRUE(near3(spline.GetPoint(1.0f), {3, 0, 0}));
}

TEST_F(SplineTest, WalkerModesAndZeroDuration) {
    auto& walker = e.createObject("Walker").addComponent<SplineWalker>();
    walker.spline = engine::Ref<BezierSpline>(spline);
    walker.duration = 2.0f;
    struct Case {
        SplineWalkerMode mode;
        float progress;
        bool forward;
    } cases[] = {{SplineWalkerMode::Once, 1.0f, true},
                 {SplineWalkerMode::Loop, 0.25f, true},
                 {SplineWalkerMode::PingPong, 0.75f, false}};
    for (const Case& c : cases) {
        walker.mode = c.mode;
        walker.progress = 0.0f;
        walker.goingForward = true;
        walker.step(2.5f);
        EXPECT_FLOAT_EQ(walker.progress, c.progress);
        EXPECT_EQ(walker.goingForward, c.forward);
    }
    walker.step(2.0f);  // back past 0: bounces
    EXPECT_FLOAT_EQ(walker.progress, 0.25f);
    EXPECT_TRUE(walker.goingForward);
    EXPECT_TRUE(near3(walker.transform().localPosition(), spline.GetPoint(0.25f)));
    walker.duration = 0.0f;
    walker.step(0.0f);
    EXPECT_FLOAT_EQ(walker.progress, 1.0f) << "no NaN: a pass of no length is over at once";
    EXPECT_TRUE(near3(walker.transform().localPosition(), {4, 0, 0}));
}

TEST_F(SplineTest, DecoratorLinesCopiesUpAndFacesAhead) {
    auto& item = e.createObject("Item");
    auto& decoratorObject = e.createObject("Decorator");
    decoratorObject.setActive(false);  // so awake runs once the fields are set
    auto& decorator = decoratorObject.addComponent<SplineDecorator>();
    decorator.spline = engine::Ref<BezierSpline>(spline);
    decorator.frequency = 3;
    decorator.lookForward = true;
    decorator.items = {item.ref()};
    decoratorObject.setActive(true);
    const auto& t = decoratorObject.transform();
    ASSERT_EQ(t.childCount(), 3u);
    // Three copies, open spline: steps of 1/2 at x = 1, 2.5, 4, each facing +x.
    const float xs[] = {1, 2.5f, 4};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(near3(t.child(i)->position(), {xs[i], 0, 0})) << i;
        EXPECT_TRUE(near3(t.child(i)->forward(), {1, 0, 0})) << i;
        EXPECT_EQ(t.child(i)->name(), "Item(Clone)");
    }
}

}  // namespace
}  // namespace world
