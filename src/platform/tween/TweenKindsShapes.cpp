/*
 * Offers colours, rectangles and rectangle offsets to scripts as one group, pairing their To and
 * FromTo overloads with the matching getter and setter types.
 */
#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/tween/TweenKinds.h"
#include "platform/tween/Values.h"

namespace tween {

const TweenKindGroup kShapeKinds{
    [](TweenOverloads& out) { kinds::addOverloads<engine::Color, engine::Rect, RectOffset>(out); },
    [](script::Registry& r) {
        kinds::addAccessorTypes<engine::Color>(r, "Color");
        kinds::addAccessorTypes<engine::Rect>(r, "Rect");
        kinds::addAccessorTypes<RectOffset>(r, "RectOffset");
    }};

}  // namespace tween
