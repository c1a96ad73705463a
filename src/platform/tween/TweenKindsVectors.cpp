// Tweened value kinds: Vector2, Vector3.
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/tween/TweenKinds.h"

namespace tween {

// Adding a kind to this group takes an entry in both functions: one for the overloads, one for the
// accessor types.
const TweenKindGroup kVectorKinds{
    [](TweenOverloads& out) { kinds::addOverloads<engine::Vector2, engine::Vector3>(out); },
    [](script::Registry& r) {
        kinds::addAccessorTypes<engine::Vector2>(r, "Vector2");
        kinds::addAccessorTypes<engine::Vector3>(r, "Vector3");
    }};

}  // namespace tween
