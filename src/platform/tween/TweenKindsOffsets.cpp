// Tweened value kinds: RectOffset.
#include "platform/tween/TweenKinds.h"
#include "platform/tween/Values.h"

namespace tween {

// The name given here becomes part of the script types Tween.RectOffsetGetter and
// Tween.RectOffsetSetter.
const TweenKindGroup kOffsetKinds{
    [](TweenOverloads& out) { kinds::addOverloads<RectOffset>(out); },
    [](script::Registry& r) { kinds::addAccessorTypes<RectOffset>(r, "RectOffset"); }};

}  // namespace tween
