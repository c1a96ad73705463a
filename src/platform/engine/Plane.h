// Infinite plane: unit normal n and distance d with dot(n, p) + d == 0 for points p on it.
#pragma once

#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

namespace engine {

struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0.0f;

    constexpr Plane() = default;
    // Plane through `point` facing `normal` (normalised).
    Plane(Vector3 normal_, Vector3 point)
        : normal(normal_.normalized()), distance(-Vector3::dot(normal, point)) {}
    Plane(Vector3 normal_, float distance_) : normal(normal_.normalized()), distance(distance_) {}
    // Plane through three points; the normal follows cross(b - a, c - a).
    static Plane fromPoints(Vector3 a, Vector3 b, Vector3 c) {
        return Plane(Vector3::cross(b - a, c - a), a);
    }

    // Signed distance: positive on the side the normal points to.
    constexpr float getDistanceToPoint(Vector3 p) const {
        return Vector3::dot(normal, p) + distance;
    }
    constexpr bool getSide(Vector3 p) const { return getDistanceToPoint(p) > 0.0f; }
    constexpr bool sameSide(Vector3 a, Vector3 b) const {
        float da = getDistanceToPoint(a), db = getDistanceToPoint(b);
        return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
    }
    constexpr Vector3 closestPointOnPlane(Vector3 p) const {
        return p - normal * getDistanceToPoint(p);
    }
    constexpr Plane flipped() const {
        Plane f;
        f.normal = -normal;
        f.distance = -distance;
        return f;
    }

    // Distance along the ray to the plane. Returns true when the ray hits the plane in front of
    // its origin. A ray parallel to the plane gives false with enter = 0; a plane behind the
    // origin gives false with the (negative) distance in enter.
    bool raycast(const Ray& ray, float& enter) const {
        float along = Vector3::dot(ray.direction, normal);
        float toPlane = -Vector3::dot(ray.origin, normal) - distance;
        if (math::approximately(along, 0.0f)) {
            enter = 0.0f;
            return false;
        }
        enter = toPlane / along;
        return enter > 0.0f;
    }
};

}  // namespace engine
