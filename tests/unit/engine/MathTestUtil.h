// Shared assertions for the maths tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

namespace engine {

// These operators sit in the vectors' own namespace so that argument-dependent lookup finds them,
// both from GoogleTest's failure printing and from the global helpers below.
inline std::ostream& operator<<(std::ostream& os, Vector2 v) {
    return os << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vector4 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace engine

// Float maths accumulates error beyond the 1e-10 squared-distance equality; this is the
// tolerance the tests compare computed vectors with.
inline ::testing::AssertionResult near3(engine::Vector3 a, engine::Vector3 b, float tol = 1e-4f) {
    // The tolerance applies to the length of the difference, not to each component: 0.00008 off on
    // two axes is about 0.000113 and fails the default. A NaN fails as well, since the comparison
    // is then false.
    if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

// Compares the angle between the rotations because q and -q are the same turn with opposite
// components.
inline ::testing::AssertionResult sameRotation(engine::Quaternion a, engine::Quaternion b,
                                               float tolDeg = 0.01f) {
    float angle = engine::Quaternion::angle(a, b);
    if (angle <= tolDeg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b << " differ by " << angle << " deg";
}
