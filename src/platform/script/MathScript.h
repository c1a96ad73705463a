// What the maths value types share in their registrations: operators and text forms.
#pragma once

#include <cstdio>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/script/Registry.h"

namespace script::math {

// Text longer than the buffer is cut to 63 characters and still ends in a null. (1, 2.5) gives
// "(1.00, 2.50)".
inline std::string text(const engine::Vector2& v) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.2f, %.2f)", v.x, v.y);
    return b;
}
inline std::string text(const engine::Vector3& v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return b;
}
inline std::string text(const engine::Vector4& v) {
    char b[128];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w);
    return b;
}
// Five decimals, as the parts of a unit rotation lie between -1 and 1: a quarter turn about y
// gives "(0.00000, 0.70711, 0.00000, 0.70711)".
inline std::string text(const engine::Quaternion& v) {
    char b[128];
    std::snprintf(b, sizeof b, "(%.5f, %.5f, %.5f, %.5f)", v.x, v.y, v.z, v.w);
    return b;
}
// A channel of 128/255 prints as 0.502.
inline std::string text(const engine::Color& v) {
    char b[128];
    std::snprintf(b, sizeof b, "RGBA(%.3f, %.3f, %.3f, %.3f)", v.r, v.g, v.b, v.a);
    return b;
}
inline std::string text(const engine::Rect& v) {
    char b[128];
    std::snprintf(b, sizeof b, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", v.x, v.y, v.width,
                  v.height);
    return b;
}

// Operators have no member pointer to bind; these are their script forms.
template <class T>
std::string textOf(const T& v) {
    // Binding needs one function to point at, and &text alone would be ambiguous. An overload of
    // text for another engine type has to be declared above this template, since lookup here does
    // not see later ones in script::math.
    return text(v);
}
template <class T>
T add(const T& a, const T& b) {
    return a + b;
}
template <class T>
T sub(const T& a, const T& b) {
    return a - b;
}
template <class T>
T neg(const T& a) {
    return -a;
}
template <class T>
bool eq(const T& a, const T& b) {
    // Values are copied into separate userdata, so without __eq Lua would compare identities and
    // call two equal vectors different. Any tolerance comes from the == of T.
    return a == b;
}
template <class T>
T mulScalar(const T& a, float s) {
    return a * s;
}
template <class T>
T divScalar(const T& a, float s) {
    return a / s;
}

// The members every vector type has: arithmetic, text, length and the components.
template <class T>
ClassBuilder<T>& vectorMembers(ClassBuilder<T>& b) {
    // The builder is returned without end(), so the caller can add its own members and must close
    // the chain itself.
    b.valueType()
        .template meta<&add<T>>("__add", "a + b, component-wise")
        .template meta<&sub<T>>("__sub", "a - b, component-wise")
        .template meta<&neg<T>>("__unm", "-a")
        .template meta<&eq<T>>("__eq", "True when a and b are approximately equal")
        .template meta<&mulScalar<T>>("__mul", "v * number")
        .template meta<&divScalar<T>>("__div", "v / number")
        .template meta<&textOf<T>>("__tostring", "The components with two decimals")
        .template readOnly<&T::magnitude>("magnitude", "The length")
        .template readOnly<&T::sqrMagnitude>("sqrMagnitude", "The squared length")
        .template readOnly<&T::normalized>("normalized", "The same direction with length 1")
        .template variable<&T::x>("x", "The x component")
        .template variable<&T::y>("y", "The y component");
    // The test is made at compile time for each T: a type without z or w skips that member instead
    // of failing to compile.
    if constexpr (requires { T::z; }) b.template variable<&T::z>("z", "The z component");
    if constexpr (requires { T::w; }) b.template variable<&T::w>("w", "The w component");
    return b;
}

}  // namespace script::math
