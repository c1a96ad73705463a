/*
 * Registers Quaternion as a value type for scripts, with construction, components, factory
 * functions and multiplication. Multiplication is the one operation with hand-written dispatch:
 * multiply looks at the right operand and hands the call to rotated or product, each turned into a
 * Lua function by bound. Text and equality reuse the math templates.
 */
#include "platform/engine/Quaternion.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/MathScript.h"

namespace script {

namespace {

using engine::Quaternion;
using engine::Vector3;

Quaternion product(const Quaternion& a, const Quaternion& b) {
    return a * b;
}
Vector3 rotated(const Quaternion& a, const Vector3& v) {
    return a * v;
}
// q * q composes rotations, q * v rotates a vector.
int multiply(lua_State* L) {
    // toPointer returns null for anything but a Vector3, so a wrong right operand also goes to
    // product. The stack is only read here, so bound finds the arguments where they were.
    if (toPointer<Vector3>(L, 2)) return bound<&rotated>(L);
    return bound<&product>(L);
}

// euler is overloaded, so each cast names one form; both are registered under the one name Euler.
constexpr auto kEulerParts = static_cast<Quaternion (*)(float, float, float)>(&Quaternion::euler);
constexpr auto kEulerVector = static_cast<Quaternion (*)(Vector3)>(&Quaternion::euler);

}  // namespace

// LookRotation is registered in two forms, the first filling up with Vector3::up() so that scripts
// may leave it out.
void registerQuaternion(Registry& r) {
    r.cls<Quaternion>("Quaternion", "A rotation, copied by value")
        .valueType()
        .factory<&Quaternion::identity>("Quaternion.New(): the identity rotation")
        .constructor<float, float, float, float>("Quaternion.New(x, y, z, w)")
        .variable<&Quaternion::x>("x", "The x component")
        .variable<&Quaternion::y>("y", "The y component")
        .variable<&Quaternion::z>("z", "The z component")
        .variable<&Quaternion::w>("w", "The w component")
        .readOnly<&Quaternion::eulerAngles>("eulerAngles",
                                            "The rotation as Euler angles in degrees")
        .function<kEulerParts, kEulerVector>(
            "Euler", "Quaternion.Euler(x, y, z) or (Vector3): rotation from degrees about z, x, y")
        .function<&Quaternion::angleAxis>("AngleAxis",
                                          "Quaternion.AngleAxis(degrees, axis): about an axis")
        .function<script::defaults<&Quaternion::lookRotation, Vector3::up()>,
                  &Quaternion::lookRotation>(
            "LookRotation", "Quaternion.LookRotation(forward[, up]): looking along forward")
        .function<&Quaternion::slerp>("Slerp", "Quaternion.Slerp(a, b, t): spherical interpolation")
        .function<&Quaternion::identity>("Identity", "Quaternion.Identity(): no rotation")
        .meta<&math::textOf<Quaternion>>("__tostring", "The components with five decimals")
        .meta<&math::eq<Quaternion>>("__eq", "True when a and b are the same rotation")
        .rawMeta("__mul", &multiply, "q * q composes rotations; q * v rotates a Vector3")
        .end();
}

}  // namespace script
