/*
 * Registers the RGBA colour as a script value type. A colour is pushed as an owned copy, so
 * changing a component in a script leaves the engine's colour as it was. Text and equality come
 * from the shared math templates.
 */
#include "platform/engine/Color.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/MathScript.h"

namespace script {

void registerColor(Registry& r) {
    using engine::Color;
    r.cls<Color>("Color", "An RGBA colour with components in [0, 1], copied by value")
        .valueType()
        .constructor<float, float, float>("Color.New(r, g, b): opaque")
        .constructor<float, float, float, float>("Color.New(r, g, b, a)")
        .variable<&Color::r>("r", "Red")
        .variable<&Color::g>("g", "Green")
        .variable<&Color::b>("b", "Blue")
        .variable<&Color::a>("a", "Alpha (1 is opaque)")
        .meta<&math::textOf<Color>>("__tostring", "RGBA(r, g, b, a) with three decimals")
        .meta<&math::eq<Color>>("__eq", "True when the components are approximately equal")
        .end();
}

}  // namespace script
