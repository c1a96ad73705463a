// The area of an object that the UI camera's pointer tests hit.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace gui {

// With autoSize (the default) the box is the rectangle of the object's widget; without a
// widget, or with autoSize off, it is `size` around `center` in the object's own space.
class HitBox : public engine::Component {
public:
    bool autoSize = true;
    engine::Vector3 center;
    engine::Vector2 size{100.0f, 100.0f};

    // Whether the world point, taken into the object's space, lies inside the box (edges
    // included).
    bool contains(engine::Vector3 worldPoint) const;
};

}  // namespace gui
