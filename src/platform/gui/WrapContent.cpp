// Wrap-content recycling.
#include "platform/gui/WrapContent.h"

#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollView.h"

namespace gui {

// The search begins at the parent, so a scroll view on this same object is not found; the nearest
// one above wins.
ScrollView* WrapContent::scrollView() const {
    for (engine::Transform* t = transform().parent(); t; t = t->parent())
        if (ScrollView* v = t->sceneObject().getComponent<ScrollView>()) return v;
    return nullptr;
}

// With no scroll view the row counts as horizontal, as does every movement other than Vertical.
bool WrapContent::horizontal() const {
    const ScrollView* v = scrollView();
    return !v || v->movement != Movement::Vertical;
}

// Rounds to the nearest slot: with itemSize 100, 260 gives 3 and -100 gives -1. A non-positive
// itemSize, or a quotient that is not finite or too big for an int, gives 0.
int WrapContent::realIndexOf(float along) const {
    const float r = itemSize > 0 ? along / float(itemSize) : 0.0f;
    return std::isfinite(r) && std::abs(r) < 1e9f ? static_cast<int>(std::lround(r)) : 0;
}

void WrapContent::sortBasedOnScrollMovement() {
    engine::Transform& t = transform();
    const bool h = horizontal();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        engine::Transform* c = t.child(i);
        const float along = float(i) * float(itemSize);
        c->setLocalPosition(h ? engine::Vector3(along, 0, 0) : engine::Vector3(0, -along, 0));
        if (onInitializeItem) onInitializeItem(&c->sceneObject(), int(i), int(i));
    }
    // Told once, after the last child has its place, so panels above measure the finished row.
    invalidatePanelsAbove(sceneObject());
}

void WrapContent::wrapContent() {
    ScrollView* view = scrollView();
    Panel* panel = view ? view->panel() : nullptr;
    engine::Transform& t = transform();
    if (!panel || t.childCount() == 0) return;
    const bool h = horizontal();
    // Half the row's length: five items of 100 give 250.
    const float extent = float(itemSize) * float(t.childCount()) * 0.5f;
    // The clip's centre in this object's space.
    const engine::Vector2 cc = panel->clipCenter();
    const engine::Vector3 centre =
        t.inverseTransformPoint(panel->transform().transformPoint({cc.x, cc.y, 0}));
    // Vertical rows grow toward negative y, so the sign is flipped and both axes share the
    // arithmetic below.
    const float mid = h ? centre.x : -centre.y;
    const bool limited = minIndex != maxIndex;
    bool moved = false;
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        engine::Transform* c = t.child(i);
        engine::Vector3 p = c->localPosition();
        const float along = h ? p.x : -p.y;
        float target = along;
        // With extent 250 and mid 300, an item at 0 is 300 behind and goes to 500, real index 5.
        // It moves one row length per call at most.
        if (along - mid < -extent)
            target = along + 2 * extent;
        else if (along - mid > extent)
            target = along - 2 * extent;
        if (target != along) {
            const int real = realIndexOf(target);
            // An item whose new index is out of range keeps its place and its content.
            if (!limited || (real >= minIndex && real <= maxIndex)) {
                if (h)
                    p.x = target;
                else
                    p.y = -target;
                c->setLocalPosition(p);
                moved = true;
                if (onInitializeItem) onInitializeItem(&c->sceneObject(), int(i), real);
            }
        }
        // Measured after any jump. The extra itemSize keeps items active just past the edge: a 400
        // unit view reaches 300 from mid.
        if (cullContent) {
            const float a = h ? c->localPosition().x : -c->localPosition().y;
            const float half = (h ? panel->viewSize().x : panel->viewSize().y) * 0.5f;
            c->sceneObject().setActive(std::abs(a - mid) < half + float(itemSize));
        }
    }
    if (moved) invalidatePanelsAbove(sceneObject());
}

}  // namespace gui
