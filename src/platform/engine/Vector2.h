// Two-component float vector (screen positions, touch deltas, sizes).
#pragma once

#include <cmath>

#include "platform/engine/MathUtil.h"

namespace engine {

// A plain value type for 2D float arithmetic, usable in constant expressions except where a square
// root or acos is involved. Operations take vectors by value and return new ones; normalize(), the
// compound assignments and the reference from operator[] change the vector in place. Length-based
// helpers build on sqrMagnitude(), which also backs the approximate operator==.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // Index 0 is x and every other index gives y; there is no range check.
    constexpr float operator[](int i) const { return i == 0 ? x : y; }
    constexpr float& operator[](int i) { return i == 0 ? x : y; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction, or zero for (near) zero vectors.
    Vector2 normalized() const {
        float m = magnitude();
        // Dividing only above the epsilon keeps infinities and NaN out of the result for a zero
        // vector.
        return m > math::kNormalizeEpsilon ? Vector2{x / m, y / m} : zero();
    }
    void normalize() { *this = normalized(); }

    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static float distance(Vector2 a, Vector2 b) {
        return Vector2{a.x - b.x, a.y - b.y}.magnitude();
    }
    // A `t` outside 0..1 extrapolates: from x 0 to x 10, 1.5 gives 15, where lerp() stops at 10.
    static constexpr Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 lerp(Vector2 a, Vector2 b, float t) {
        return lerpUnclamped(a, b, math::clamp01(t));
    }
    // Works per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 min(Vector2 a, Vector2 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2 max(Vector2 a, Vector2 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }
    // Angle between the two directions in degrees, 0..180.
    static float angle(Vector2 a, Vector2 b) {
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        if (d < 1e-15f) return 0.0f;
        // Rounding can push the quotient just past 1 for parallel vectors, and acos would then
        // return NaN, hence the clamp.
        return std::acos(math::clamp(dot(a, b) / d, -1.0f, 1.0f)) * math::kRad2Deg;
    }
    // Exact component-wise comparison (operator== is approximate).
    constexpr bool exactlyEquals(Vector2 o) const { return x == o.x && y == o.y; }

    constexpr Vector2& operator+=(Vector2 o) { return x += o.x, y += o.y, *this; }
    constexpr Vector2& operator-=(Vector2 o) { return x -= o.x, y -= o.y, *this; }
    constexpr Vector2& operator*=(float s) { return x *= s, y *= s, *this; }
    constexpr Vector2& operator/=(float s) { return x /= s, y /= s, *this; }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 a) {
    return {-a.x, -a.y};
}
constexpr Vector2 operator*(Vector2 a, float s) {
    return {a.x * s, a.y * s};
}
constexpr Vector2 operator*(float s, Vector2 a) {
    return {a.x * s, a.y * s};
}
constexpr Vector2 operator/(Vector2 a, float s) {
    return {a.x / s, a.y / s};
}
// Approximate equality: squared distance below 1e-10.
constexpr bool operator==(Vector2 a, Vector2 b) {
    // The limit is on the squared distance, so vectors closer than about 1e-5 are equal. This is
    // not transitive: a == b and b == c do not imply a == c.
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector2 a, Vector2 b) {
    return !(a == b);
}

}  // namespace engine
