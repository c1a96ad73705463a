/*
 * Edits and evaluates a chain of cubic curves kept as a flat list of local-space points and a list
 * of joint modes. SetControlPoint, SetControlPointMode and AddCurve finish in EnforceMode, which
 * may rewrite the handle across the joint, so an edit can move a point the caller did not name.
 * GetPoint and GetVelocity let segment() choose four points, evaluate them through CBezier in
 * local space and convert the result to world space. The two lists must grow together: n curves
 * need 3n + 1 points and n + 1 modes.
 */
#include "world/BezierSpline.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/engine/MathUtil.h"
#include "platform/engine/Transform.h"
#include "world/CBezier.h"

namespace world {

std::size_t BezierSpline::checked(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= points.size())
        throw std::out_of_range("BezierSpline: no control point " + std::to_string(index));
    return static_cast<std::size_t>(index);
}

void BezierSpline::setLoop(bool value) {
    loop = value;
    // Setting point 0 to its own value gives a zero delta, so no handle shifts, but the loop
    // branch puts the last point on the first and EnforceMode lines up the seam. The flag must
    // already be set for that branch to run.
    if (value && !points.empty() && !modes.empty()) {
        modes.back() = modes.front();
        SetControlPoint(0, points[0]);
    }
}

int BezierSpline::CurveCount() const {
    return points.empty() ? 0 : static_cast<int>((points.size() - 1) / 3);
}

Vector3 BezierSpline::GetControlPoint(int index) const {
    return points[checked(index)];
}

void BezierSpline::SetControlPoint(int index, Vector3 point) {
    const std::size_t i = checked(index);
    const std::size_t last = points.size() - 1;
    // Indices 0, 3, 6... are joints and carry their handles by the same delta, which keeps the
    // tangents. At the seam of a loop those handles are points 1 and last - 1.
    if (i % 3 == 0) {
        const Vector3 delta = point - points[i];
        if (loop && last >= 2) {
            if (i == 0) {
                points[1] += delta;
                points[last - 1] += delta;
                points[last] = point;
            } else if (i == last) {
                points[0] = point;
                points[1] += delta;
                points[i - 1] += delta;
            } else {
                points[i - 1] += delta;
                points[i + 1] += delta;
            }
        } else {
            if (i > 0) points[i - 1] += delta;
            if (i + 1 < points.size()) points[i + 1] += delta;
        }
    }
    points[i] = point;
    EnforceMode(index);
}

BezierControlPointMode BezierSpline::GetControlPointMode(int index) const {
    // A joint shares its mode with the handle on either side: points 0 and 1 map to mode 0, points
    // 2, 3 and 4 to mode 1.
    const std::size_t m = (checked(index) + 1) / 3;
    if (m >= modes.size())
        throw std::out_of_range("BezierSpline: no mode for point " + std::to_string(index));
    return modes[m];
}

void BezierSpline::SetControlPointMode(int index, BezierControlPointMode mode) {
    const std::size_t m = (checked(index) + 1) / 3;
    if (m >= modes.size())
        throw std::out_of_range("BezierSpline: no mode for point " + std::to_string(index));
    modes[m] = mode;
    // The first and last joints of a loop are one place, so their modes are kept equal.
    if (loop) {
        if (m == 0)
            modes.back() = mode;
        else if (m == modes.size() - 1)
            modes.front() = mode;
    }
    EnforceMode(index);
}

void BezierSpline::EnforceMode(int index) {
    const int count = static_cast<int>(points.size());
    const std::size_t m = static_cast<std::size_t>(index + 1) / 3;
    // A spline without a whole segment, or modes that do not match the points, has no handles
    // to enforce.
    if (count < 4 || m >= modes.size()) return;
    const BezierControlPointMode mode = modes[m];
    if (mode == BezierControlPointMode::Free || (!loop && (m == 0 || m == modes.size() - 1)))
        return;
    const int middle = static_cast<int>(m) * 3;
    int fixed, enforced;
    // The handle on the edited side stays and the opposite one follows. With 7 points, index 4 has
    // middle 3, fixed 4 and enforced 2; in a loop, index 1 has middle 0 and its opposite wraps to
    // point 5.
    if (index <= middle) {
        fixed = middle - 1 < 0 ? count - 2 : middle - 1;
        enforced = middle + 1 >= count ? 1 : middle + 1;
    } else {
        fixed = middle + 1 >= count ? 1 : middle + 1;
        enforced = middle - 1 < 0 ? count - 2 : middle - 1;
    }
    if (middle >= count) return;
    // Mirrored uses this tangent as it is, giving both handles equal length; Aligned takes its
    // direction but keeps the enforced handle's own distance from the joint.
    Vector3 tangent = points[middle] - points[fixed];
    if (mode == BezierControlPointMode::Aligned)
        tangent = tangent.normalized() * Vector3::distance(points[middle], points[enforced]);
    points[enforced] = points[middle] + tangent;
}

int BezierSpline::segment(float& t) const {
    if (t >= 1.0f) {
        t = 1.0f;
        return static_cast<int>(points.size()) - 4;
    }
    // NaN compares false everywhere: without this it would pass the clamp and make the index.
    if (!(t >= 0.0f)) t = 0.0f;
    // With two curves t = 0.75 becomes 1.5: segment 1, first point 3, local parameter 0.5. The min
    // keeps a product rounded up to the curve count inside the last segment.
    t = engine::math::clamp01(t) * static_cast<float>(CurveCount());
    const int i = std::min(static_cast<int>(t), CurveCount() - 1);
    t -= static_cast<float>(i);
    return i * 3;
}

Vector3 BezierSpline::GetPoint(float t) const {
    if (points.size() < 4)
        return points.empty() ? transform().position() : transform().transformPoint(points[0]);
    const int i = segment(t);
    return transform().transformPoint(
        CBezier::GetPoint(points[i], points[i + 1], points[i + 2], points[i + 3], t));
}

Vector3 BezierSpline::GetVelocity(float t) const {
    if (points.size() < 4) return {};
    const int i = segment(t);
    // Subtracting the object's position cancels the translation in transformPoint, leaving the
    // derivative rotated and scaled. It is taken over the segment's own parameter, not over the
    // whole chain's t.
    return transform().transformPoint(CBezier::GetFirstDerivative(
               points[i], points[i + 1], points[i + 2], points[i + 3], t)) -
           transform().position();
}

void BezierSpline::AddCurve() {
    if (points.empty()) points.push_back({});
    if (modes.empty()) modes.push_back(BezierControlPointMode::Free);
    Vector3 point = points.back();
    for (int k = 0; k < 3; ++k) {
        point.x += 1.0f;
        points.push_back(point);
    }
    modes.push_back(modes.back());
    // The old end point, now at size - 4, has just become an inner joint with a handle on both
    // sides, so its mode takes effect here.
    EnforceMode(static_cast<int>(points.size()) - 4);
    if (loop) {
        points.back() = points.front();
        modes.back() = modes.front();
        EnforceMode(0);
    }
}

void BezierSpline::Reset() {
    points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

}  // namespace world
