// Matrix construction, inversion and decomposition.
#include "platform/engine/Matrix4x4.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

// The 2x2 minors of rows 0-1 (s) and of rows 2-3 (c) over the column pairs, a[r + 4c] being
// element (r, c): what the determinant and the inverse are both expanded by.
struct Minors {
    // Both arrays list the column pairs in the order 01, 02, 03, 12, 13, 23. The determinant and
    // the inverse index them by position, so the order must not change.
    std::array<float, 6> s, c;

    explicit Minors(const std::array<float, 16>& a)
        : s{a[0] * a[5] - a[4] * a[1], a[0] * a[9] - a[8] * a[1],   a[0] * a[13] - a[12] * a[1],
            a[4] * a[9] - a[8] * a[5], a[4] * a[13] - a[12] * a[5], a[8] * a[13] - a[12] * a[9]},
          c{a[2] * a[7] - a[6] * a[3],   a[2] * a[11] - a[10] * a[3],
            a[2] * a[15] - a[14] * a[3], a[6] * a[11] - a[10] * a[7],
            a[6] * a[15] - a[14] * a[7], a[10] * a[15] - a[14] * a[11]} {}

    // Pairs each minor of the top rows with the one over the two other columns, so the indices add
    // up to 5. For the identity only s[0] * c[5] = 1 * 1 is left.
    float determinant() const {
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};

}  // namespace

// Expects a unit quaternion; other lengths do not give a pure rotation. For 90 degrees about z, w
// = z = 0.7071, so zz = wz = 0.5 and column 0 becomes (0, 1, 0): +x turns to +y.
Matrix4x4 Matrix4x4::rotate(Quaternion q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r = identity();
    r(0, 0) = 1.0f - 2.0f * (yy + zz);
    r(0, 1) = 2.0f * (xy - wz);
    r(0, 2) = 2.0f * (xz + wy);
    r(1, 0) = 2.0f * (xy + wz);
    r(1, 1) = 1.0f - 2.0f * (xx + zz);
    r(1, 2) = 2.0f * (yz - wx);
    r(2, 0) = 2.0f * (xz - wy);
    r(2, 1) = 2.0f * (yz + wx);
    r(2, 2) = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 s) {
    Matrix4x4 r = rotate(rotation);
    // Scaling whole columns equals multiplying by a scale matrix on the right, which is why the
    // scale acts before the rotation.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= s.x;
        r(row, 1) *= s.y;
        r(row, 2) *= s.z;
    }
    r(0, 3) = position.x;
    r(1, 3) = position.y;
    r(2, 3) = position.z;
    return r;
}

Matrix4x4 Matrix4x4::perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    // Cotangent of half the field of view: 90 degrees gives 1, and a narrower angle gives a larger
    // value.
    float f = 1.0f / std::tan(fovYDeg * math::kDeg2Rad * 0.5f);
    float depth = zNear - zFar;
    // Starts from zero, not identity, because element (3, 3) must be 0 for the resulting w to be
    // exactly -z.
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With near 1 and far 3 this is -2 and the next term -3. A point at z = -1 gives -1 / 1 = -1,
    // and one at z = -3 gives 3 / 3 = 1.
    r(2, 2) = (zFar + zNear) / depth;
    r(2, 3) = 2.0f * zFar * zNear / depth;
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
    Matrix4x4 r = identity();
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// This places an object in the world; going from world space into its space takes the inverse().
Matrix4x4 Matrix4x4::lookAt(Vector3 from, Vector3 to, Vector3 up) {
    return TRS(from, Quaternion::lookRotation(to - from, up), Vector3::one());
}

float Matrix4x4::determinant() const {
    return Minors(m).determinant();
}

Matrix4x4 Matrix4x4::inverse() const {
    // Cofactor expansion by the 2x2 minors of the first two and last two rows; a[r + 4c] is
    // element (r, c) here, so b[c + 4r] below is inverse element (c, r).
    const auto& a = m;
    const Minors minors(a);
    const auto [s0, s1, s2, s3, s4, s5] = minors.s;
    const auto [c0, c1, c2, c3, c4, c5] = minors.c;
    float det = minors.determinant();
    // Only an exact zero or a non-finite determinant is rejected. A nearly singular matrix passes
    // and can give very large elements.
    if (det == 0.0f || !std::isfinite(det)) return zero();
    float k = 1.0f / det;
    Matrix4x4 r;
    auto& b = r.m;
    // The first two columns of the result use the c minors and the last two the s minors. For a
    // translation by 5 along x, s4 is -5 and a[10] is 1, so b[12] becomes -5.
    b[0] = (a[5] * c5 - a[9] * c4 + a[13] * c3) * k;
    b[4] = (-a[4] * c5 + a[8] * c4 - a[12] * c3) * k;
    b[8] = (a[7] * s5 - a[11] * s4 + a[15] * s3) * k;
    b[12] = (-a[6] * s5 + a[10] * s4 - a[14] * s3) * k;
    b[1] = (-a[1] * c5 + a[9] * c2 - a[13] * c1) * k;
    b[5] = (a[0] * c5 - a[8] * c2 + a[12] * c1) * k;
    b[9] = (-a[3] * s5 + a[11] * s2 - a[15] * s1) * k;
    b[13] = (a[2] * s5 - a[10] * s2 + a[14] * s1) * k;
    b[2] = (a[1] * c4 - a[5] * c2 + a[13] * c0) * k;
    b[6] = (-a[0] * c4 + a[4] * c2 - a[12] * c0) * k;
    b[10] = (a[3] * s4 - a[7] * s2 + a[15] * s0) * k;
    b[14] = (-a[2] * s4 + a[6] * s2 - a[14] * s0) * k;
    b[3] = (-a[1] * c3 + a[5] * c1 - a[9] * c0) * k;
    b[7] = (a[0] * c3 - a[4] * c1 + a[8] * c0) * k;
    b[11] = (-a[3] * s3 + a[7] * s1 - a[11] * s0) * k;
    b[15] = (a[2] * s3 - a[6] * s1 + a[10] * s0) * k;
    return r;
}

// Lengths carry no sign, so a mirroring scale of (-1, 1, 1) reads back as (1, 1, 1).
Vector3 Matrix4x4::lossyScale() const {
    return {getColumn(0).xyz().magnitude(), getColumn(1).xyz().magnitude(),
            getColumn(2).xyz().magnitude()};
}

// Rebuilt from the z and y columns alone, so a flip along x is not seen.
Quaternion Matrix4x4::rotation() const {
    Vector3 f = getColumn(2).xyz();
    Vector3 u = getColumn(1).xyz();
    return Quaternion::lookRotation(f, u);
}

Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
    Vector4 h = *this * Vector4(p, 1.0f);
    // A w of 0 has no finite projection; the coordinates are then returned undivided instead of
    // dividing by zero.
    float w = h.w == 0.0f ? 1.0f : 1.0f / h.w;
    return {h.x * w, h.y * w, h.z * w};
}

}  // namespace engine
