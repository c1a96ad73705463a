// Tweened value kinds: 32- and 64-bit integers.
#include <cstdint>

#include "platform/tween/TweenKinds.h"

namespace tween {

const TweenKindGroup kIntegerKinds{
    [](TweenOverloads& out) { kinds::addOverloads<int32_t, int64_t>(out); },
    [](script::Registry& r) {
        kinds::addAccessorTypes<int32_t>(r, "Int");
        kinds::addAccessorTypes<int64_t>(r, "Long");
    }};

}  // namespace tween
