/*
 * Registers the 4D vector: the members from math::vectorMembers plus constructors taking either no
 * components or all four.
 */
#include "platform/engine/Vector4.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/MathScript.h"

namespace script {

void registerVector4(Registry& r) {
    auto b = r.cls<engine::Vector4>("Vector4", "A 4D vector, copied by value");
    math::vectorMembers(b)
        .constructor<>("Vector4.New(): (0, 0, 0, 0)")
        .constructor<float, float, float, float>("Vector4.New(x, y, z, w)")
        .end();
}

}  // namespace script
