// Three-component float vector: positions, directions, scales and Euler angles.
#pragma once

#include <cmath>

#include "platform/engine/MathUtil.h"
#include "platform/engine/Vector2.h"

namespace engine {

// Axes: +x right, +y up, +z forward.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    // `z_` defaults to 0, so two arguments give a point in the z = 0 plane.
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector3(Vector2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }

    // Index 0 is x, 1 is y, and any other value gives z without a range check.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr Vector2 xy() const { return {x, y}; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction, or zero for (near) zero vectors.
    Vector3 normalized() const {
        float m = magnitude();
        return m > math::kNormalizeEpsilon ? Vector3{x / m, y / m, z / m} : zero();
    }
    void normalize() { *this = normalized(); }

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Perpendicular to both inputs, and zero when they are parallel. Swapping the arguments flips
    // the sign: right() x up() gives forward(), up() x right() gives back().
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float distance(Vector3 a, Vector3 b) {
        return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude();
    }
    // `t` is not limited, so values below 0 or above 1 continue along the line past a or b.
    static constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) {
        return lerpUnclamped(a, b, math::clamp01(t));
    }
    // Each component is chosen on its own, which makes min() and max() of two points the corners
    // of their bounding box.
    static constexpr Vector3 min(Vector3 a, Vector3 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 max(Vector3 a, Vector3 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    // Angle between the two directions in degrees, 0..180.
    static float angle(Vector3 a, Vector3 b) {
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        // A zero vector has no direction; returning 0 here also avoids the division by zero below.
        if (d < 1e-15f) return 0.0f;
        // The clamp absorbs rounding that would take the cosine outside -1..1, where acos yields
        // NaN.
        return std::acos(math::clamp(dot(a, b) / d, -1.0f, 1.0f)) * math::kRad2Deg;
    }
    // Component of v along onNormal (zero when onNormal is zero).
    static constexpr Vector3 project(Vector3 v, Vector3 onNormal) {
        float n = dot(onNormal, onNormal);
        if (n < 1e-15f) return zero();
        // Dividing by the squared length means onNormal need not be a unit vector: v (3, 4, 0) on
        // (2, 0, 0) has n = 4 and dot 6, so s = 1.5 and the result is (3, 0, 0).
        float s = dot(v, onNormal) / n;
        return {onNormal.x * s, onNormal.y * s, onNormal.z * s};
    }
    // Removes the part of v along the normal, leaving what lies in the plane. With a zero normal
    // project() returns zero, so v comes back unchanged.
    static constexpr Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal) {
        Vector3 p = project(v, planeNormal);
        return {v.x - p.x, v.y - p.y, v.z - p.z};
    }
    // Steps at most maxDelta along the straight line and does not overshoot: from the origin to
    // (3, 4, 0) with 2, the distance is 5, s is 0.4 and the result is (1.2, 1.6, 0). A negative
    // maxDelta moves away from the target.
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d{target.x - current.x, target.y - current.y, target.z - current.z};
        float m = d.magnitude();
        // Returning the target itself makes the last step land exactly, without rounding. The zero
        // test matters for a negative maxDelta, which the first comparison lets through to the
        // division by m.
        if (m <= maxDelta || m == 0.0f) return target;
        float s = maxDelta / m;
        return {current.x + d.x * s, current.y + d.y * s, current.z + d.z * s};
    }
    // Exact component-wise comparison (operator== is approximate).
    constexpr bool exactlyEquals(Vector3 o) const { return x == o.x && y == o.y && z == o.z; }

    constexpr Vector3& operator+=(Vector3 o) { return x += o.x, y += o.y, z += o.z, *this; }
    constexpr Vector3& operator-=(Vector3 o) { return x -= o.x, y -= o.y, z -= o.z, *this; }
    constexpr Vector3& operator*=(float s) { return x *= s, y *= s, z *= s, *this; }
    constexpr Vector3& operator/=(float s) { return x /= s, y /= s, z /= s, *this; }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(Vector3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, Vector3 a) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator/(Vector3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
// Approximate equality: squared distance below 1e-10.
constexpr bool operator==(Vector3 a, Vector3 b) {
    // A fixed absolute tolerance of about 1e-5 in distance, whatever the size of the vectors; use
    // exactlyEquals() where tiny changes must be noticed.
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector3 a, Vector3 b) {
    return !(a == b);
}

}  // namespace engine
