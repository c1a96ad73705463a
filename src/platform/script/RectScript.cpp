/*
 * Registers Rect as a value type that scripts build from x, y, width and height. These four are
 * bound as fields, so the right and top edges are not offered but follow as x + width and y +
 * height.
 */
#include "platform/engine/Rect.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/MathScript.h"

namespace script {

void registerRect(Registry& r) {
    using engine::Rect;
    r.cls<Rect>("Rect", "An axis-aligned rectangle, copied by value")
        .valueType()
        .constructor<float, float, float, float>("Rect.New(x, y, width, height)")
        .variable<&Rect::x>("x", "The left edge")
        .variable<&Rect::y>("y", "The bottom edge")
        .variable<&Rect::width>("width", "The width")
        .variable<&Rect::height>("height", "The height")
        .function<&Rect::contains>("Contains", "r:Contains(point): the Vector2 lies inside")
        .meta<&math::textOf<Rect>>("__tostring", "(x, y, width, height) with two decimals")
        .end();
}

}  // namespace script
