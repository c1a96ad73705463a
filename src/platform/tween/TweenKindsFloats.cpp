// Tweened value kinds: float, double.
#include "platform/tween/TweenKinds.h"

namespace tween {

const TweenKindGroup kFloatKinds{
    [](TweenOverloads& out) { kinds::addOverloads<float, double>(out); },
    [](script::Registry& r) {
        kinds::addAccessorTypes<float>(r, "Float");
        kinds::addAccessorTypes<double>(r, "Double");
    }};

}  // namespace tween
