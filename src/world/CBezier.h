// Quadratic and cubic Bezier points (parameter clamped to [0, 1]) and first derivatives.
#pragma once

#include "platform/engine/MathUtil.h"
#include "platform/engine/Vector3.h"

namespace world {

using engine::Vector3;

struct CBezier {
    static Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
        t = engine::math::clamp01(t);
        float u = 1.0f - t;
        return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
    }
    // Not clamped, unlike the cubic one: kept as the curve editors expect it.
    static Vector3 GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
        return 2.0f * (1.0f - t) * (p1 - p0) + 2.0f * t * (p2 - p1);
    }
    static Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
        t = engine::math::clamp01(t);
        float u = 1.0f - t;
        return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
    }
    static Vector3 GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
        t = engine::math::clamp01(t);
        float u = 1.0f - t;
        return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
    }
};

}  // namespace world
