// Bezier curves against hand-computed values: sampling, degrees, the timed walk, EvalAll and
// the clamped and unclamped evaluation of CBezier.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include <vector>

#include "unit/engine/MathTestUtil.h"
#include "world/Bezier.h"
#include "world/CBezier.h"
#include "world/CurveArray.h"

namespace world {
namespace {

using engine::Vector3;

// Sample i is taken at i / count, here 0, 0.25, 0.5 and 0.75. The last one is (3, 6, 0), and the
// end point (4, 8, 0) is left out.
TEST(Bezier, LineSamplesStopOneStepBeforeTheEnd) {
    Bezier b({0, 0, 0}, {4, 8, 0}, 4);
    const std::vector<Vector3> expected{{0, 0, 0}, {1, 2, 0}, {2, 4, 0}, {3, 6, 0}};
    const auto& points = b.GetVerTexArr();
    ASSERT_EQ(points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near3(points[i], expected[i], 1e-6f)) << i;
}

TEST(Bezier, PolynomialsByDegreeAtHandComputedParameters) {
    // Constructor arguments run start, end, then the control points, so the end comes before the
    // controls.
    const Vector3 s{0, 0, 0}, e{4, 0, 0}, c1{0, 4, 0}, c2{4, 4, 0};
    // The cubic row at t = 2 also shows that t is not clamped: 6*(0,4) - 12*(4,4) + 8*(4,0) =
    // (-16, -24).
    struct Case {
        Bezier b;
        float t;
        Vector3 expected;
    } cases[] = {
        {Bezier(s, e, 1), 0.25f, {1, 0, 0}},
        {Bezier(s, e, 1), 1.5f, {6, 0, 0}},      // not clamped
        {Bezier(s, e, c1, 1), 0.5f, {1, 2, 0}},  // 0.25*0 + 0.5*(0,4) + 0.25*(4,0)
        {Bezier(s, e, c1, 1), 1.0f, {4, 0, 0}},
        {Bezier(s, e, c1, c2, 1), 0.5f, {2, 3, 0}},  // 3/8*(0,4) + 3/8*(4,4) + 1/8*(4,0)
        {Bezier(s, e, c1, c2, 1), 2.0f, {-16, -24, 0}},
        // A control point equal to the sentinel makes a line, whatever the other one holds.
        {Bezier(s, e, Bezier::null_v, c2, 1), 0.5f, {2, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_TRUE(near3(c.b.NextPos(c.t), c.expected)) << c.t;
    // The degree follows from the number of control points given: none, one or two.
    EXPECT_EQ(Bezier(s, e, 1).degree(), 1);
    EXPECT_EQ(Bezier(s, e, c1, 1).degree(), 2);
    EXPECT_EQ(Bezier(s, e, c1, c2, 1).degree(), 3);
}

// NextPos reads the curve on each call, while GetVerTexArr samples once. A curve must therefore be
// set before the first call to GetVerTexArr to have an effect on the samples.
TEST(Bezier, CurveMapsTheParameterAndTheCacheKeepsTheFirstSamples) {
    Bezier b({0, 0, 0}, {10, 0, 0}, 2);
    b.SetCurve(std::vector<float>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0});  // flat at 0: every p -> 0
    EXPECT_TRUE(near3(b.NextPos(0.7f), {0, 0, 0}));
    // The first call fills the cache while the flat curve is set. Without a curve the second
    // sample, at t = 0.5, would be (5, 0, 0).
    const auto first = b.GetVerTexArr();
    EXPECT_TRUE(near3(first[1], {0, 0, 0}));
    // Dropping the curve shows at once in NextPos, which gives (5, 0, 0) again, but not in the
    // samples already made.
    b.curve.reset();
    EXPECT_TRUE(near3(b.GetVerTexArr()[1], {0, 0, 0})) << "samples are kept for the object's life";
    EXPECT_TRUE(near3(b.NextPos(0.5f), {5, 0, 0}));
}

TEST(Bezier, TimedWalkEndsAfterItsDurationThenGivesTheSentinel) {
    Bezier b({0, 0, 0}, {2, 0, 0}, 2);  // two seconds
    int points = 0;
    Vector3 last;
    // The limit of 100 frames, over 3 s, ends the loop even if the sentinel never comes.
    for (int frame = 0; frame < 100; ++frame) {
        Vector3 p = b.NextPosAfter(1.0 / 30);
        if (p == Bezier::null_v) break;
        last = p;
        ++points;
    }
    EXPECT_NEAR(points, 60, 1);  // summed frame times may land just below 2 s
    // The walk covers one unit a second, so a frame moves 1/30. The last point may lie up to two
    // frames short of the end.
    EXPECT_TRUE(near3(last, {2, 0, 0}, 2.0f / 30 + 1e-3f));
    // Once the walk is over it stays over: further calls do not start it again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.NextPosAfter(1.0 / 30), Bezier::null_v);
    Bezier none({0, 0, 0}, {1, 0, 0}, 0);
    EXPECT_EQ(none.NextPosAfter(0.1), Bezier::null_v) << "a duration of 0 walks nothing, no NaN";
    Bezier negative({0, 0, 0}, {1, 0, 0}, -3);
    EXPECT_EQ(negative.NextPosAfter(0.1), Bezier::null_v);
}

// EvalAll works on one shared object, so the calls are made in an order that would show a control
// point or curve left over from an earlier one.
TEST(Bezier, EvalAllResetsTheSharedObjectAndReturnsFreshArrays) {
    // A count of zero, a negative one and NaN all give an empty array.
    EXPECT_TRUE(Bezier::EvalAll({0, 0, 0}, {1, 0, 0}, 0).empty());
    EXPECT_TRUE(Bezier::EvalAll({0, 0, 0}, {1, 0, 0}, -2.5f).empty());
    EXPECT_TRUE(Bezier::EvalAll({0, 0, 0}, {1, 0, 0}, std::nanf("")).empty());
    // A huge count throws instead of trying to allocate the samples.
    EXPECT_THROW(Bezier::EvalAll({0, 0, 0}, {1, 0, 0}, 1e10f), std::length_error);
    auto q = Bezier::EvalAll({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, 3);
    ASSERT_EQ(q.size(), 3u);
    // t = 1/3: 4/9*0 + 4/9*(0,3) + 1/9*(3,0)
    EXPECT_TRUE(near3(q[1], {1.0f / 3, 4.0f / 3, 0}));
    // The count is cut to 3 before the step is worked out, so sample 2 is at t = 2/3, or x = 2. A
    // step of 1/3.9 would give about 1.54, and the old control point (0, 3, 0) would give (4/3,
    // 4/3, 0).
    auto line = Bezier::EvalAll({0, 0, 0}, {3, 0, 0}, 3.9f);  // cut toward zero
    ASSERT_EQ(line.size(), 3u);
    EXPECT_TRUE(near3(line[2], {2, 0, 0})) << "the control point of the call before is gone";
    Bezier::instance.curve = CurveArray::linear();
    line[0] = {9, 9, 9};
    auto again = Bezier::EvalAll({0, 0, 0}, {3, 0, 0}, 3);
    EXPECT_FALSE(Bezier::instance.curve) << "EvalAll drops the shared object's curve";
    EXPECT_TRUE(near3(again[0], {0, 0, 0}));
}

// Callers may pass a parameter outside 0..1, and the functions differ in how they treat it, so
// each is tried at 1.5.
TEST(CBezier, PointsClampTheParameterTheQuadraticDerivativeDoesNot) {
    const Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{2, 0, 0}, p3{3, 2, 0};
    EXPECT_TRUE(near3(CBezier::GetPoint(p0, p1, p2, 1.5f), CBezier::GetPoint(p0, p1, p2, 1.0f)));
    EXPECT_TRUE(near3(CBezier::GetPoint(p0, p1, p2, -1.0f), p0));
    EXPECT_TRUE(near3(CBezier::GetPoint(p0, p1, p2, p3, 1.5f), p3));
    // 2(1-t)(p1-p0) + 2t(p2-p1) at t = 1.5: -1*(1,2) + 3*(1,-2) = (2, -8)
    EXPECT_TRUE(near3(CBezier::GetFirstDerivative(p0, p1, p2, 1.5f), {2, -8, 0}));
    // The cubic derivative is clamped: at 1.5 it is the one at 1, 3(p3 - p2) = (3, 6).
    EXPECT_TRUE(near3(CBezier::GetFirstDerivative(p0, p1, p2, p3, 1.5f), {3, 6, 0}));
    // Both ends give (3, 6, 0) because p1 - p0 equals p3 - p2. Without the clamp, 1.5 would give
    // (3, 24, 0), so the check above still tells the two apart.
    EXPECT_TRUE(near3(CBezier::GetFirstDerivative(p0, p1, p2, p3, 0.0f), {3, 6, 0}));
    // The weights at 0.5 are 1/8, 3/8, 3/8 and 1/8: x = (3 + 6 + 3) / 8 = 1.5 and y = (6 + 2) / 8
    // = 1.
    EXPECT_TRUE(near3(CBezier::GetPoint(p0, p1, p2, p3, 0.5f), {1.5f, 1.0f, 0}));
}

}  // namespace
}  // namespace world
