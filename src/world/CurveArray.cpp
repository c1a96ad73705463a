/*
 * Converts animation curves to and from flat float arrays, five numbers per key, so that toCurve()
 * reads what fromCurve() writes.
 */
#include "world/CurveArray.h"

#include <cmath>
#include <limits>

namespace world {

namespace {

// The mode is an integer carried as a float; anything a cast cannot represent becomes 0.
int tangentMode(float v) {
    // The upper bound is excluded because 2147483648 is one more than the largest int, while the
    // lower bound fits exactly. Casting a float outside that range is undefined in C++.
    if (!std::isfinite(v) || v >= 2147483648.0f || v < -2147483648.0f) return 0;
    return static_cast<int>(v);
}

}  // namespace

engine::AnimationCurve CurveArray::toCurve(std::span<const float> data) {
    if (data.size() < kStride) return linear();
    std::vector<engine::Keyframe> keys;
    keys.reserve(data.size() / kStride);
    // Twelve numbers give keys at 0 and 5; at 10 the test 15 <= 12 fails and the loop ends.
    for (std::size_t i = 0; i + kStride <= data.size(); i += kStride)
        keys.emplace_back(data[i], data[i + 1], data[i + 2], data[i + 3], tangentMode(data[i + 4]));
    return engine::AnimationCurve(std::move(keys));
}

std::vector<float> CurveArray::fromCurve(const engine::AnimationCurve& curve) {
    std::vector<float> out;
    out.reserve(curve.keys().size() * kStride);
    for (const engine::Keyframe& k : curve.keys()) {
        out.push_back(k.time);
        out.push_back(k.value);
        out.push_back(k.inTangent);
        out.push_back(k.outTangent);
        out.push_back(static_cast<float>(k.tangentMode));
    }
    return out;
}

}  // namespace world
