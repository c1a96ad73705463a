// Matrix products, TRS composition, inversion and projection.
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/engine/Matrix4x4.h"

using namespace engine;

namespace {
::testing::AssertionResult nearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
    // Stops at the first element that is too far off and reports its index in the flat array of
    // 16.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > tol)
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    return ::testing::AssertionSuccess();
}
}  // namespace

TEST(Matrix4x4, TRSScalesThenRotatesThenTranslates) {
    Vector3 pos{1, 2, 3}, scale{2, 3, 4};
    Quaternion rot = Quaternion::euler(10, 70, -30);
    Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    // The origin isolates the translation, the unit x point one axis, and the last point mixes all
    // three with unequal scales.
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(-2, 5, 0.5f)}) {
        // Worked out from the quaternion without any matrix, so it is an independent reference.
        // multiplyVector must give the same value without pos, since directions are not moved.
        Vector3 expected = pos + rot * Vector3::scale(scale, p);
        EXPECT_TRUE(near3(m.multiplyPoint3x4(p), expected));
        EXPECT_TRUE(near3(m.multiplyPoint(p), expected));
        EXPECT_TRUE(near3(m.multiplyVector(p), rot * Vector3::scale(scale, p)));
    }
    // The rightmost factor acts first, so this product scales, rotates and then translates, just
    // as TRS does.
    EXPECT_TRUE(nearMatrix(
        m, Matrix4x4::translate(pos) * Matrix4x4::rotate(rot) * Matrix4x4::scale(scale)));
    // Hand-computed: a quarter turn about y sends x to -z.
    Matrix4x4 q = Matrix4x4::TRS({5, 0, 0}, Quaternion::euler(0, 90, 0), {2, 2, 2});
    // x = 1 is scaled to 2, turned to z = -2 and then moved by 5 along x.
    EXPECT_TRUE(near3(q.multiplyPoint3x4({1, 0, 0}), Vector3(5, 0, -2)));
}

TEST(Matrix4x4, DecomposesRotationAndScale) {
    Quaternion rot = Quaternion::euler(-40, 15, 100);
    // The three scales differ, so mixed-up axes would show in lossyScale.
    Matrix4x4 m = Matrix4x4::TRS({4, 5, 6}, rot, {1.5f, 2, 0.5f});
    EXPECT_TRUE(near3(m.lossyScale(), Vector3(1.5f, 2, 0.5f)));
    EXPECT_TRUE(sameRotation(m.rotation(), rot));
    EXPECT_TRUE(near3(m.getColumn(3).xyz(), Vector3(4, 5, 6)));
}

TEST(Matrix4x4, InverseUndoesTheTransform) {
    Matrix4x4 m = Matrix4x4::TRS({1, -2, 3}, Quaternion::euler(25, 80, 190), {2, 0.5f, 3});
    Matrix4x4 inv = m.inverse();
    // Both products are checked, so the result has to be a left and a right inverse.
    EXPECT_TRUE(nearMatrix(m * inv, Matrix4x4::identity()));
    EXPECT_TRUE(nearMatrix(inv * m, Matrix4x4::identity()));
    EXPECT_TRUE(near3(inv.multiplyPoint3x4(m.multiplyPoint3x4({7, 8, 9})), Vector3(7, 8, 9)));
    // A perspective matrix does not end in the row 0, 0, 0, 1, so an inverse that handled only
    // rotation, scale and translation would fail here.
    Matrix4x4 p = Matrix4x4::perspective(60, 1.5f, 0.3f, 100);
    EXPECT_TRUE(nearMatrix(p * p.inverse(), Matrix4x4::identity()));
    EXPECT_NEAR(Matrix4x4::scale({2, 3, 4}).determinant(), 24.0f, 1e-5f);
    // Scaling y by 0 flattens space and leaves nothing to invert. The determinant is exactly 0 and
    // inverse returns the zero matrix, which callers can test for.
    Matrix4x4 singular = Matrix4x4::scale({1, 0, 1});
    EXPECT_EQ(singular.determinant(), 0.0f);
    EXPECT_EQ(singular.inverse(), Matrix4x4::zero());
    EXPECT_TRUE(Matrix4x4::identity().inverse().isIdentity());
}

TEST(Matrix4x4, ProductComposesRightToLeft) {
    Matrix4x4 a = Matrix4x4::translate({10, 0, 0});
    Matrix4x4 b = Matrix4x4::rotate(Quaternion::euler(0, 0, 90));
    // Here b acts first: (1, 0, 0) turns to (0, 1, 0) and is then moved to (10, 1, 0). In the
    // reverse product the point is moved to (11, 0, 0) and then turned to (0, 11, 0).
    EXPECT_TRUE(near3((a * b).multiplyPoint3x4({1, 0, 0}), Vector3(10, 1, 0)));
    EXPECT_TRUE(near3((b * a).multiplyPoint3x4({1, 0, 0}), Vector3(0, 11, 0)));
    Matrix4x4 t = a.transpose();
    // Indices are (row, column), so transposing takes the translation from column 3 to row 3.
    EXPECT_FLOAT_EQ(t(3, 0), 10.0f);
    EXPECT_FLOAT_EQ(t(0, 3), 0.0f);
    EXPECT_EQ(t.getRow(3), Vector4(10, 0, 0, 1));
}

TEST(Matrix4x4, PerspectiveDividesByW) {
    // 90 degrees vertical, twice as wide as tall, near 1, far 10.
    Matrix4x4 p = Matrix4x4::perspective(90, 2, 1, 10);
    // The view looks along -z. At distance 1 the half height is tan 45 = 1 and the half width 2,
    // so this is the upper right corner of the near plane.
    EXPECT_TRUE(near3(p.multiplyPoint({2, 1, -1}), Vector3(1, 1, -1)));
    EXPECT_TRUE(near3(p.multiplyPoint({-20, -10, -10}), Vector3(-1, -1, 1)));
    // Depth is not linear: at distance 5, clip z is 11/9 * 5 - 20/9 = 35/9, and dividing by w = 5
    // gives 7/9.
    EXPECT_TRUE(near3(p.multiplyPoint({0, 0, -5}), Vector3(0, 0, 7.0f / 9.0f)));
    // Without the division the result is the raw clip-space xyz.
    EXPECT_TRUE(near3(p.multiplyPoint3x4({2, 1, -1}), Vector3(1, 1, -1)));
    // At distance 10 w is 10, so the undivided result is ten times the one from multiplyPoint; at
    // distance 1 both agree.
    EXPECT_TRUE(near3(p.multiplyPoint3x4({-20, -10, -10}), Vector3(-10, -10, 10)));
    Vector4 clip = p * Vector4(-20, -10, -10, 1);
    EXPECT_FLOAT_EQ(clip.w, 10.0f);
}

TEST(Matrix4x4, OrthoMapsTheBoxToTheUnitCube) {
    // Near and far are distances along -z, so z = -1 maps to -1, z = -11 to 1 and the midpoint z =
    // -6 to 0.
    Matrix4x4 o = Matrix4x4::ortho(-4, 4, -3, 3, 1, 11);
    EXPECT_TRUE(near3(o.multiplyPoint({-4, -3, -1}), Vector3(-1, -1, -1)));
    EXPECT_TRUE(near3(o.multiplyPoint({4, 3, -11}), Vector3(1, 1, 1)));
    EXPECT_TRUE(near3(o.multiplyPoint({2, 0, -6}), Vector3(0.5f, 0, 0)));
}

TEST(Matrix4x4, LookAtFacesTheTarget) {
    // The matrix turns the local forward axis towards the target, here +x, while up stays up.
    Matrix4x4 m = Matrix4x4::lookAt({0, 0, 0}, {5, 0, 0});
    EXPECT_TRUE(near3(m.multiplyVector(Vector3::forward()), Vector3::right()));
    EXPECT_TRUE(near3(m.multiplyVector(Vector3::up()), Vector3::up()));
}
