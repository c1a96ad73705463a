// Single- and double-precision numbers and 32-bit integers.
#include <cstdint>

#include "platform/tween/TweenKinds.h"

namespace tween {

const TweenKindGroup kNumberKinds{
    [](TweenOverloads& out) { kinds::addOverloads<float, double, int32_t>(out); },
    [](script::Registry& r) {
        kinds::addAccessorTypes<float>(r, "Float");
        kinds::addAccessorTypes<double>(r, "Double");
        kinds::addAccessorTypes<int32_t>(r, "Int");
    }};

}  // namespace tween
