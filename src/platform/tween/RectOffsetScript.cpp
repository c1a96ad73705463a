/*
 * Makes RectOffset available to scripts as a value type with four readable fields and two
 * constructors.
 */
#include "platform/script/Registry.h"
#include "platform/tween/TweenScript.h"
#include "platform/tween/Values.h"

namespace tween {

void registerRectOffset(script::Registry& r) {
    // The four-argument constructor takes left, right, top, bottom. All are the same integer type,
    // so a swapped order would compile unnoticed.
    r.cls<RectOffset>("RectOffset", "Four integer edge offsets, copied by value")
        .valueType()
        .variable<&RectOffset::left>("left", "The left offset")
        .variable<&RectOffset::right>("right", "The right offset")
        .variable<&RectOffset::top>("top", "The top offset")
        .variable<&RectOffset::bottom>("bottom", "The bottom offset")
        .constructor<>("RectOffset.New(): all zero")
        .constructor<int32_t, int32_t, int32_t, int32_t>("RectOffset.New(left, right, top, bottom)")
        .end();
}

}  // namespace tween
