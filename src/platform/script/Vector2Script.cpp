/*
 * Registers the 2D vector: math::vectorMembers adds its members to the class builder first, then
 * the constructors and Distance are chained onto what it returns.
 */
#include "platform/engine/Vector2.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/MathScript.h"

namespace script {

void registerVector2(Registry& r) {
    auto b = r.cls<engine::Vector2>("Vector2", "A 2D vector, copied by value");
    math::vectorMembers(b)
        .constructor<>("Vector2.New(): (0, 0)")
        .constructor<float, float>("Vector2.New(x, y)")
        .function<&engine::Vector2::distance>("Distance", "Vector2.Distance(a, b): |a - b|")
        .end();
}

}  // namespace script
