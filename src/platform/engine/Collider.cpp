// World shapes of the box and sphere colliders, and the overlap and ray tests between them.
#include "platform/engine/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneObject.h"

namespace engine {

namespace {

using Kind = ColliderShape::Kind;

// Builds world-space boxes and spheres from a collider's local fields and its transform, and tests
// such shapes against each other and against rays. worldShape() reads scale and direction from the
// matrix columns and finishes with the axis-aligned bounds computed here. shapesOverlap() and
// rayDistance() then work on the finished shapes alone, choosing the test by kind. Enabling and
// disabling a collider adds it to and removes it from the engine's physics.
void fitBounds(ColliderShape& s) {
    Vector3 reach = s.halfExtents;
    // A turned box reaches along each world axis by the sum of its three half edges' absolute
    // parts there. Half extents of 1 turned 45 degrees about z reach 0.707 + 0.707 = 1.414 in x
    // and y. A sphere's half extents all hold its radius and serve directly.
    if (s.kind == Kind::Box) {
        reach = Vector3::zero();
        for (int i = 0; i < 3; ++i) {
            const Vector3 a = s.axes[i] * s.halfExtents[i];
            reach += Vector3(std::fabs(a.x), std::fabs(a.y), std::fabs(a.z));
        }
    }
    s.boundsMin = s.center - reach;
    s.boundsMax = s.center + reach;
}

// The point of box b closest to p.
Vector3 closestOnBox(const ColliderShape& b, Vector3 p) {
    const Vector3 d = p - b.center;
    Vector3 q = b.center;
    for (int i = 0; i < 3; ++i) {
        // Clamping needs half extents that are not negative. A point 3 along an axis with half
        // extent 1 is pulled back to 1; one within the range keeps its place.
        const float t = std::clamp(Vector3::dot(d, b.axes[i]), -b.halfExtents[i], b.halfExtents[i]);
        q += b.axes[i] * t;
    }
    return q;
}

float projectedRadius(const ColliderShape& b, Vector3 axis) {
    float r = 0.0f;
    for (int i = 0; i < 3; ++i) r += b.halfExtents[i] * std::fabs(Vector3::dot(b.axes[i], axis));
    return r;
}

// Separating axes: the six face normals and the nine edge cross products.
bool boxesOverlap(const ColliderShape& a, const ColliderShape& b) {
    const Vector3 d = b.center - a.center;
    auto separated = [&](Vector3 axis) {
        if (axis.sqrMagnitude() < 1e-10f) return false;  // parallel edges: covered by the faces
        // The axis need not be unit length, because both sides grow with it alike. The strict
        // comparison makes touching boxes overlap.
        return std::fabs(Vector3::dot(d, axis)) >
               projectedRadius(a, axis) + projectedRadius(b, axis);
    };
    for (int i = 0; i < 3; ++i)
        if (separated(a.axes[i]) || separated(b.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(Vector3::cross(a.axes[i], b.axes[j]))) return false;
    return true;
}

// Cuts the ray against the three pairs of faces and keeps the stretch inside all of them. From x =
// -5 towards +x, a box of half extent 1 at the origin gives 4 to 6, so the result is 4. As enter
// starts at 0, a box behind the ray misses and a start inside returns 0.
float rayBox(const ColliderShape& b, Vector3 origin, Vector3 dir) {
    const Vector3 d = origin - b.center;
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float o = Vector3::dot(d, b.axes[i]);
        const float v = Vector3::dot(dir, b.axes[i]);
        const float e = b.halfExtents[i];
        // A ray parallel to these faces never crosses them, so it can hit only if it starts
        // between them; this also avoids dividing by zero.
        if (std::fabs(v) < 1e-12f) {
            if (o < -e || o > e) return -1.0f;
            continue;
        }
        float t0 = (-e - o) / v;
        float t1 = (e - o) / v;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return -1.0f;
    }
    return enter;
}

// Solves t*t + 2bt + c = 0, which holds only for a unit dir, and returns the nearer root. Radius 1
// seen head-on from 5 away gives c = 24, b = -5, disc = 1 and a distance of 4.
float raySphere(const ColliderShape& s, Vector3 origin, Vector3 dir) {
    const Vector3 m = origin - s.center;
    const float r = s.halfExtents.x;
    const float c = m.sqrMagnitude() - r * r;
    if (c <= 0.0f) return 0.0f;
    const float b = Vector3::dot(m, dir);
    // The start is outside by now, so a ray pointing away from the centre cannot hit.
    if (b > 0.0f) return -1.0f;
    const float disc = b * b - c;
    if (disc < 0.0f) return -1.0f;
    return -b - std::sqrt(disc);
}

// The largest squared length of the matrix's three axes: the square of its largest scale.
float largestScaleSq(const Matrix4x4& m) {
    float best = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const Vector4 col = m.getColumn(i);
        best = std::max(best, col.x * col.x + col.y * col.y + col.z * col.z);
    }
    return best;
}

}  // namespace

bool shapesOverlap(const ColliderShape& a, const ColliderShape& b) {
    if (a.kind == Kind::Sphere && b.kind == Kind::Sphere) {
        const float r = a.halfExtents.x + b.halfExtents.x;
        return (a.center - b.center).sqrMagnitude() <= r * r;
    }
    if (a.kind == Kind::Sphere || b.kind == Kind::Sphere) {
        const ColliderShape& s = a.kind == Kind::Sphere ? a : b;
        const ColliderShape& box = a.kind == Kind::Sphere ? b : a;
        const float r = s.halfExtents.x;
        // A sphere centre inside the box is its own closest point, giving distance 0 and so an
        // overlap.
        return (closestOnBox(box, s.center) - s.center).sqrMagnitude() <= r * r;
    }
    return boxesOverlap(a, b);
}

float rayDistance(const ColliderShape& s, Vector3 origin, Vector3 direction) {
    return s.kind == Kind::Sphere ? raySphere(s, origin, direction) : rayBox(s, origin, direction);
}

void Collider::onEnable() {
    engine().physics().add(*this);
}

void Collider::onDisable() {
    engine().physics().remove(*this);
}

ColliderShape BoxCollider::worldShape() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    ColliderShape s;
    s.kind = Kind::Box;
    s.center = m.multiplyPoint3x4(center);
    for (int i = 0; i < 3; ++i) {
        const Vector4 col = m.getColumn(i);
        const Vector3 axis(col.x, col.y, col.z);
        const float len = axis.magnitude();
        // An axis scaled to zero has no direction to normalise; it stays zero, and its half extent
        // becomes 0 too.
        s.axes[i] = len > 0.0f ? axis / len : Vector3::zero();
        s.halfExtents[i] = std::fabs(size[i]) * 0.5f * len;
    }
    fitBounds(s);
    return s;
}

void BoxCollider::worldBall(Vector3& c, float& radiusSq) const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    c = m.multiplyPoint3x4(center);
    // The squared half diagonal times the largest squared scale: size (2, 2, 2) at scale 2 gives
    // 0.25 * 12 * 4 = 12. Uneven scales can make the ball looser than the box.
    radiusSq = 0.25f * size.sqrMagnitude() * largestScaleSq(m);
}

void SphereCollider::worldBall(Vector3& c, float& radiusSq) const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    c = m.multiplyPoint3x4(center);
    // Squaring drops the sign of radius, which matches the fabs in worldShape().
    radiusSq = radius * radius * largestScaleSq(m);
}

ColliderShape SphereCollider::worldShape() const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    ColliderShape s;
    s.kind = Kind::Sphere;
    s.center = m.multiplyPoint3x4(center);
    float scale = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const Vector4 col = m.getColumn(i);
        // Under uneven scale the shape stays a sphere: radius 0.5 at scale (1, 2, 3) becomes 1.5.
        scale = std::max(scale, Vector3(col.x, col.y, col.z).magnitude());
    }
    const float r = std::fabs(radius) * scale;
    s.halfExtents = Vector3(r, r, r);
    fitBounds(s);
    return s;
}

}  // namespace engine
