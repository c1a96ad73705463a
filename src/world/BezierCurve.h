// One cubic Bezier curve placed in the scene: four points in the object's local space.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace world {

using engine::Vector3;

class BezierCurve : public engine::Component {
public:
    BezierCurve() { Reset(); }

    std::vector<Vector3> points;

    // World positions; t is clamped to [0, 1]. Fewer than four points give the object's
    // position and a zero velocity.
    Vector3 GetPoint(float t) const;
    Vector3 GetVelocity(float t) const;
    Vector3 GetDirection(float t) const { return GetVelocity(t).normalized(); }
    // (1, 0, 0), (2, 0, 0), (3, 0, 0), (4, 0, 0).
    void Reset();
};

// Two points and no behaviour: a holder for scene set-up.
class Line : public engine::Component {
public:
    Vector3 p0;
    Vector3 p1;
};

}  // namespace world
