// Unit quaternion rotations: composition, Euler angles in degrees, interpolation, look rotation.
#pragma once

#include "platform/engine/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Rotation of `degrees` about `axis` (need not be unit length; zero axis gives identity).
    static Quaternion angleAxis(float degrees, Vector3 axis);
    // Euler angles in degrees, applied about z first, then x, then y (each about the fixed
    // parent axes), i.e. euler(x, y, z) == angleAxis(y, up) * angleAxis(x, right) * angleAxis(z,
    // fwd).
    static Quaternion euler(float xDeg, float yDeg, float zDeg);
    static Quaternion euler(Vector3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }
    // Rotation turning +z onto `forward` and +y as close to `up` as possible; identity when
    // forward is zero. When up is parallel to forward the shortest turn from +z is used.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Shortest rotation that turns direction `from` onto direction `to`.
    static Quaternion fromToRotation(Vector3 from, Vector3 to);
    // Spherical interpolation along the shorter arc; t is clamped to [0, 1].
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shorter arc; t is clamped to [0, 1].
    static Quaternion lerp(Quaternion a, Quaternion b, float t);
    // Rotates `from` towards `to` by at most maxDegrees.
    static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static constexpr float dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees between two rotations (0..180).
    static float angle(Quaternion a, Quaternion b);

    // Euler angles in degrees (see euler()), each in [0, 360).
    Vector3 eulerAngles() const;
    // Angle in degrees and unit axis of this rotation.
    void toAngleAxis(float& degrees, Vector3& axis) const;
    // Conjugate divided by the squared norm: the inverse rotation.
    Quaternion inverse() const;
    Quaternion normalized() const;
    void normalize() { *this = normalized(); }
    constexpr bool exactlyEquals(Quaternion o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
};

// Composition: (a * b) applies b first, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates a vector by a unit quaternion.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::cross(u, t);
}

// Same rotation: q and -q compare equal.
bool operator==(Quaternion a, Quaternion b);
inline bool operator!=(Quaternion a, Quaternion b) {
    return !(a == b);
}

}  // namespace engine
