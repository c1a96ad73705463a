// 4x4 float matrix for transforms and projections; column vectors, p' = M * p.
#pragma once

#include <array>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

namespace engine {

struct Matrix4x4 {
    // Column-major: element (row r, column c) is m[c * 4 + r]; the translation is column 3.
    std::array<float, 16> m{};

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    static constexpr Matrix4x4 translate(Vector3 t) {
        Matrix4x4 r = identity();
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
        return r;
    }
    static constexpr Matrix4x4 scale(Vector3 s) {
        Matrix4x4 r;
        r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z, r.m[15] = 1.0f;
        return r;
    }
    static Matrix4x4 rotate(Quaternion q);
    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // Projection from a view space looking down -z into clip space with depth in [-1, 1].
    // fovYDeg is the full vertical field of view in degrees.
    static Matrix4x4 perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);
    // Object-to-world matrix of something at `from` whose +z faces `to`.
    static Matrix4x4 lookAt(Vector3 from, Vector3 to, Vector3 up = Vector3::up());

    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr Vector4 getColumn(int c) const {
        return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]};
    }
    constexpr Vector4 getRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    constexpr void setColumn(int c, Vector4 v) {
        m[c * 4] = v.x, m[c * 4 + 1] = v.y, m[c * 4 + 2] = v.z, m[c * 4 + 3] = v.w;
    }
    constexpr void setRow(int r, Vector4 v) {
        m[r] = v.x, m[4 + r] = v.y, m[8 + r] = v.z, m[12 + r] = v.w;
    }

    float determinant() const;
    // General inverse; the zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    constexpr Matrix4x4 transpose() const {
        Matrix4x4 t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) t(c, r) = (*this)(r, c);
        return t;
    }
    constexpr bool isIdentity() const {
        for (int i = 0; i < 16; ++i)
            if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
        return true;
    }
    // Rotation part of a TRS matrix (scale removed).
    Quaternion rotation() const;
    // Lengths of the first three columns.
    Vector3 lossyScale() const;

    // Point transform with w = 1 and division by the resulting w (for projections).
    Vector3 multiplyPoint(Vector3 p) const;
    // Point transform for affine matrices: the bottom row is ignored, no division.
    constexpr Vector3 multiplyPoint3x4(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Direction transform: the translation is ignored.
    constexpr Vector3 multiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    constexpr bool operator==(const Matrix4x4&) const = default;
};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[c * 4 + row] = a.m[row] * b.m[c * 4] + a.m[4 + row] * b.m[c * 4 + 1] +
                               a.m[8 + row] * b.m[c * 4 + 2] + a.m[12 + row] * b.m[c * 4 + 3];
    return r;
}

constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

}  // namespace engine
