// Quaternion maths that is too long to inline.
#include "platform/engine/Quaternion.h"

#include <cmath>

namespace engine {

namespace {

// Builds rotations from angles, axes, directions and basis vectors, reads angles back out of them
// and blends between them. q and -q are the same rotation, so the blends flip one input where
// needed and the comparisons use the absolute dot product. lookRotation falls back on
// fromToRotation, which in turn uses angleAxis for opposite directions; slerp and rotateTowards
// blend through slerpUnclamped. A quaternion of almost no length normalises to identity instead of
// being divided by zero.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod of a tiny negative value plus 360 can round to exactly 360.
    return d >= 360.0f ? 0.0f : d;
}

// Quaternion of an orthonormal basis given as the columns of a rotation matrix.
Quaternion fromBasis(Vector3 c0, Vector3 c1, Vector3 c2) {
    float m00 = c0.x, m10 = c0.y, m20 = c0.z;
    float m01 = c1.x, m11 = c1.y, m21 = c1.z;
    float m02 = c2.x, m12 = c2.y, m22 = c2.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes the root of a component that is large here, so s, four times that
    // component, stays well away from zero. A half turn about x has diagonal 1, -1, -1 and trace
    // -1: the second branch gets s = 4 and q = (1, 0, 0, 0).
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

}  // namespace

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    float half = degrees * math::kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::euler(float xDeg, float yDeg, float zDeg) {
    float hx = xDeg * math::kDeg2Rad * 0.5f;
    float hy = yDeg * math::kDeg2Rad * 0.5f;
    float hz = zDeg * math::kDeg2Rad * 0.5f;
    Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    // eulerAngles() takes apart exactly this product, so the order must change in both or in
    // neither.
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    // Matrix entries of R = Ry * Rx * Rz that isolate each angle:
    // m12 = -sin(x); m02 / m22 = tan(y); m10 / m11 = tan(z).
    Quaternion q = normalized();
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    // Rounding can carry the sine just past 1, where asin gives NaN.
    float sx = math::clamp(-m12, -1.0f, 1.0f);
    float ax = std::asin(sx);
    float ay, az;
    if (std::fabs(sx) < 0.999999f) {
        float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Gimbal lock: y and z turn about the same axis; put all of it into y.
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        // At x = 90 only y - z can be recovered: euler(90, 30, 10) reads back as about (90, 20,
        // 0).
        ay = std::atan2(-m20, m00);
        az = 0.0f;
    }
    return {wrapDegrees(ax * math::kRad2Deg), wrapDegrees(ay * math::kRad2Deg),
            wrapDegrees(az * math::kRad2Deg)};
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::cross(up, f);
    // A zero `up` ends here too, since its cross product is also zero.
    if (r.sqrMagnitude() < 1e-12f) return fromToRotation(Vector3::forward(), f);
    r.normalize();
    Vector3 u = Vector3::cross(f, r);
    return fromBasis(r, u, f);
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized();
    Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis perpendicular to a.
        Vector3 axis = Vector3::cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-12f) axis = Vector3::cross(Vector3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::cross(a, b);
    // The cross product has length sin and 1 + d is 1 + cos, so normalising gives the half-angle
    // quaternion without trigonometry. From x to y the sum is (0, 0, 1, 1), a quarter turn about
    // z. Near opposite directions both parts vanish, hence the branch above.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // This also keeps a dot product rounded above 1 away from acos.
    if (d > 0.9995f) {
        // Nearly the same rotation: the sine ratio is ill-conditioned, interpolate linearly.
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(d);
        float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                      a.w * wa + b.w * wb}
        .normalized();
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    return slerpUnclamped(a, b, math::clamp01(t));
}

Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) {
    t = math::clamp01(t);
    float s = dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Quaternion{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t,
                      a.z + (s * b.z - a.z) * t, a.w + (s * b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float a = angle(from, to);
    if (a == 0.0f) return to;
    // Only the upper end of t is capped: 30 degrees of a 90 degree gap gives t = 1/3, while a
    // negative maxDegrees turns away from `to`.
    return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    // Gaps below about 0.16 degrees count as 0, which makes rotateTowards land exactly on its
    // target.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * math::kRad2Deg;
}

void Quaternion::toAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = normalized();
    // A non-negative w keeps the angle within 180: 270 degrees about +y comes out as 90 about -y.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    degrees = 2.0f * std::acos(math::clamp(q.w, -1.0f, 1.0f)) * math::kRad2Deg;
    float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
    axis = s < 1e-6f ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::inverse() const {
    // Dividing by the squared norm keeps q * inverse() at identity even when q is not unit length.
    float n = dot(*this, *this);
    if (n == 0.0f) return identity();
    return {-x / n, -y / n, -z / n, w / n};
}

Quaternion Quaternion::normalized() const {
    float n = std::sqrt(dot(*this, *this));
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

bool operator==(Quaternion a, Quaternion b) {
    // Unlike angle(), this does not normalise, so both sides must already be unit length.
    return std::fabs(Quaternion::dot(a, b)) > 1.0f - 1e-6f;
}

}  // namespace engine
