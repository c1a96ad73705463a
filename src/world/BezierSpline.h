// A chain of cubic Bezier curves sharing their end points, with a control-point mode per
// joint (free, aligned or mirrored handles) and an optional loop.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace world {

using engine::Vector3;

enum class BezierControlPointMode { Free = 0, Aligned = 1, Mirrored = 2 };

class BezierSpline : public engine::Component {
public:
    BezierSpline() { Reset(); }

    // 3n + 1 points in local space; joint j is point 3j.
    std::vector<Vector3> points;
    // One mode per joint.
    std::vector<BezierControlPointMode> modes;
    bool loop = false;

    bool getLoop() const { return loop; }
    void setLoop(bool value);
    int ControlPointCount() const { return static_cast<int>(points.size()); }
    // (points - 1) / 3; 0 for a spline of fewer than four points.
    int CurveCount() const;

    // Out-of-range indices throw std::out_of_range.
    Vector3 GetControlPoint(int index) const;
    void SetControlPoint(int index, Vector3 point);
    BezierControlPointMode GetControlPointMode(int index) const;
    void SetControlPointMode(int index, BezierControlPointMode mode);

    // World positions along the whole chain, t in [0, 1]. With fewer than four points there is
    // no segment: the first point (or the object's position) and a zero velocity.
    Vector3 GetPoint(float t) const;
    Vector3 GetVelocity(float t) const;
    Vector3 GetDirection(float t) const { return GetVelocity(t).normalized(); }

    void AddCurve();
    void Reset();

private:
    // The segment's first point index and the parameter within it.
    int segment(float& t) const;
    void EnforceMode(int index);
    std::size_t checked(int index) const;
};

}  // namespace world
