/*
 * Evaluates the cubic in local space and converts the result to world space.
 */
#include "world/BezierCurve.h"

#include "platform/engine/Transform.h"
#include "world/CBezier.h"

namespace world {

void BezierCurve::Reset() {
    points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
}

Vector3 BezierCurve::GetPoint(float t) const {
    if (points.size() < 4) return transform().position();
    return transform().transformPoint(
        CBezier::GetPoint(points[0], points[1], points[2], points[3], t));
}

Vector3 BezierCurve::GetVelocity(float t) const {
    if (points.size() < 4) return {};
    // transformPoint also adds the object's position, which a velocity must not contain, so it is
    // subtracted again.
    return transform().transformPoint(
               CBezier::GetFirstDerivative(points[0], points[1], points[2], points[3], t)) -
           transform().position();
}

}  // namespace world
