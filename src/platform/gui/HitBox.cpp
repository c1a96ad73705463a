// Hit box test.
#include "platform/gui/HitBox.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Widget.h"

namespace gui {

// Takes the point into the object's own space and compares x and y with a rectangle there, so the
// object's position, rotation and scale are already accounted for. Depth (z) is ignored.
bool HitBox::contains(engine::Vector3 worldPoint) const {
    const engine::Vector3 p = transform().inverseTransformPoint(worldPoint);
    engine::Vector3 lo, hi;
    const Widget* w = autoSize ? sceneObject().getComponent<Widget>() : nullptr;
    if (w) {
        const auto c = w->localCorners();
        // Corners 0 and 2 are opposite each other and serve as minimum and maximum.
        lo = c[0];
        hi = c[2];
    } else {
        lo = center - engine::Vector3(size.x, size.y, 0) * 0.5f;
        hi = center + engine::Vector3(size.x, size.y, 0) * 0.5f;
    }
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

}  // namespace gui
