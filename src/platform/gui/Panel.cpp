// Panel clip geometry and the visibility test.
#include "platform/gui/Panel.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Widget.h"

namespace gui {

// Relates a panel's clip rectangle to the world. worldCorners carries the rectangle out to world
// space, while isVisible brings a widget's corners back into panel space and compares boxes there,
// so the panel's own rotation and scale drop out. invalidatePanelsAbove climbs the parents and
// bumps each panel's content version.
std::array<engine::Vector3, 4> Panel::worldCorners() const {
    const engine::Vector2 lo = clipMin();
    const engine::Vector2 hi = clipMax();
    const engine::Transform& t = transform();
    return {t.transformPoint({lo.x, lo.y, 0}), t.transformPoint({lo.x, hi.y, 0}),
            t.transformPoint({hi.x, hi.y, 0}), t.transformPoint({hi.x, lo.y, 0})};
}

bool Panel::isVisible(const Widget& widget) const {
    return isVisible(widget.worldCorners());
}

bool Panel::isVisible(const std::array<engine::Vector3, 4>& corners) const {
    const engine::Transform& t = transform();
    // Seeded from a real corner, since starting at zero would stretch the box to the panel's
    // origin.
    engine::Vector3 lo = t.inverseTransformPoint(corners[0]);
    engine::Vector3 hi = lo;
    for (int i = 1; i < 4; ++i) {
        const engine::Vector3 p = t.inverseTransformPoint(corners[i]);
        lo = engine::Vector3::min(lo, p);
        hi = engine::Vector3::max(hi, p);
    }
    // Written as a negation so that NaN coordinates are rejected along with empty boxes.
    if (!(hi.x > lo.x && hi.y > lo.y)) return false;
    if (!clips()) return true;
    const engine::Vector2 cmin = clipMin();
    const engine::Vector2 cmax = clipMax();
    // Strict comparisons exclude shared edges: with a clip ending at 50, a widget spanning 50 to
    // 80 fails 50 < 50.
    return lo.x < cmax.x && hi.x > cmin.x && lo.y < cmax.y && hi.y > cmin.y;
}

void invalidatePanelsAbove(const engine::SceneObject& object) {
    // Nested panels count for the outer ones' bounds too.
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (Panel* p = t->sceneObject().getComponent<Panel>()) p->invalidateBounds();
}

}  // namespace gui
