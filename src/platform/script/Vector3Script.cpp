/*
 * Registers the 3D vector, extending the members from math::vectorMembers with constructors and
 * the products, distance and interpolation of engine::Vector3.
 */
#include "platform/engine/Vector3.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/MathScript.h"

namespace script {

void registerVector3(Registry& r) {
    using engine::Vector3;
    auto b = r.cls<Vector3>("Vector3", "A 3D vector, copied by value");
    math::vectorMembers(b)
        .constructor<>("Vector3.New(): (0, 0, 0)")
        .constructor<float, float>("Vector3.New(x, y): z is 0")
        .constructor<float, float, float>("Vector3.New(x, y, z)")
        .function<&Vector3::dot>("Dot", "Vector3.Dot(a, b): the dot product")
        .function<&Vector3::cross>("Cross", "Vector3.Cross(a, b): the cross product")
        .function<&Vector3::distance>("Distance", "Vector3.Distance(a, b): |a - b|")
        .function<&Vector3::lerp>("Lerp", "Vector3.Lerp(a, b, t): a + (b - a) * t, t in [0, 1]")
        .end();
}

}  // namespace script
