// Scalar helpers shared by the vector, rotation and curve types.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine::math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// Below this length a vector is treated as having no direction.
inline constexpr float kNormalizeEpsilon = 1e-5f;

constexpr float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
constexpr float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float lerp(float a, float b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

// Fraction of the way from a to b at which v lies, clamped to [0, 1]; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

// Equality within a tolerance relative to the magnitudes involved.
inline bool approximately(float a, float b) {
    float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * scale, 1e-6f);
}

// t wrapped into [0, length).
inline float repeat(float t, float length) {
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float deltaAngle(float from, float to) {
    float d = repeat(to - from, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

constexpr float moveTowards(float current, float target, float maxDelta) {
    float d = target - current;
    if ((d < 0 ? -d : d) <= maxDelta) return target;
    return current + (d < 0 ? -maxDelta : maxDelta);
}

// Hermite ease between from and to for t in [0, 1].
constexpr float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

}  // namespace engine::math
