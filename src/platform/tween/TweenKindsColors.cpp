// Tweened value kinds: Color, Rect.
#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/tween/TweenKinds.h"

namespace tween {

// The first function adds the To and FromTo overloads, the second the accessor types; both name
// the same kinds.
const TweenKindGroup kColorKinds{
    [](TweenOverloads& out) { kinds::addOverloads<engine::Color, engine::Rect>(out); },
    [](script::Registry& r) {
        kinds::addAccessorTypes<engine::Color>(r, "Color");
        kinds::addAccessorTypes<engine::Rect>(r, "Rect");
    }};

}  // namespace tween
