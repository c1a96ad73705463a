// Curve arrays: an animation curve as five floats per key (time, value, in-tangent,
// out-tangent, tangent mode), the form scripts and stored tables carry curves in.
#pragma once

#include <span>
#include <vector>

#include "platform/engine/AnimationCurve.h"

namespace world {

struct CurveArray {
    static constexpr int kStride = 5;
    // One key per full group of five; fewer than five numbers give the linear curve
    // (0, 0)-(1, 1). Numbers after the last full group are ignored.
    static engine::AnimationCurve toCurve(std::span<const float> data);
    // Five numbers per key, in key order.
    static std::vector<float> fromCurve(const engine::AnimationCurve& curve);
    static engine::AnimationCurve linear() { return engine::AnimationCurve::linear(0, 0, 1, 1); }
};

}  // namespace world
