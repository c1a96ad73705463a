// Four-component float vector (homogeneous points, matrix rows and columns).
#pragma once

#include <cmath>

#include "platform/engine/MathUtil.h"
#include "platform/engine/Vector3.h"

namespace engine {

// A plain value type for 4D float arithmetic in which w is treated like the other three
// components. Length, dot product, interpolation and comparison therefore all include w, and
// nothing here divides by it. Operations return new vectors, while normalize() and the reference
// from operator[] modify in place.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    // `w_` defaults to 0 here and in the Vector3 constructor, so a homogeneous point needs an
    // explicit 1 to be affected by a matrix's translation.
    constexpr Vector4(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr explicit Vector4(Vector3 v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    // Indices other than 0, 1 and 2 all select w; nothing checks the range.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    // Drops w without dividing by it, so a projected point must be divided by w separately.
    constexpr Vector3 xyz() const { return {x, y, z}; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector4 normalized() const {
        float m = magnitude();
        // Gives a 4D unit vector, or zero at or below the epsilon; the xyz part alone is generally
        // not unit length.
        return m > math::kNormalizeEpsilon ? Vector4{x / m, y / m, z / m, w / m} : zero();
    }
    void normalize() { *this = normalized(); }

    static constexpr float dot(Vector4 a, Vector4 b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static constexpr Vector4 scale(Vector4 a, Vector4 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static constexpr Vector4 lerpUnclamped(Vector4 a, Vector4 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t};
    }
    static constexpr Vector4 lerp(Vector4 a, Vector4 b, float t) {
        return lerpUnclamped(a, b, math::clamp01(t));
    }
    // Follows float comparison: 0 and -0 match, while a NaN component makes the result false even
    // against itself.
    constexpr bool exactlyEquals(Vector4 o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 a) {
    return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator*(Vector4 a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator*(float s, Vector4 a) {
    return a * s;
}
constexpr Vector4 operator/(Vector4 a, float s) {
    return {a.x / s, a.y / s, a.z / s, a.w / s};
}
// Approximate equality: squared distance below 1e-10.
constexpr bool operator==(Vector4 a, Vector4 b) {
    // The difference in w counts too, so equal xyz parts with w of 0 and 1 compare as different.
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector4 a, Vector4 b) {
    return !(a == b);
}

}  // namespace engine
