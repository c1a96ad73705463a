// Tweened value kinds: Vector4, Quaternion.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector4.h"
#include "platform/tween/TweenKinds.h"

namespace tween {

// Scripts can tween these kinds once both functions have run: one supplies the overloads, the
// other the getter and setter types.
const TweenKindGroup kRotationKinds{
    [](TweenOverloads& out) { kinds::addOverloads<engine::Vector4, engine::Quaternion>(out); },
    [](script::Registry& r) {
        kinds::addAccessorTypes<engine::Vector4>(r, "Vector4");
        kinds::addAccessorTypes<engine::Quaternion>(r, "Quaternion");
    }};

}  // namespace tween
