// Centring on the nearest child.
#include "platform/gui/CenterOnChild.h"

#include <cmath>
#include <limits>

#include "platform/engine/Transform.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Spring.h"

namespace gui {

// Springs a scroll view's panel so that one child lands at the centre of the clip area. The view
// is the nearest one among the ancestors, not on the object itself. start() hooks recenter() to
// the end of a drag; recenter() picks the closest active child and hands it to centerOn(), which
// can also be called directly.
ScrollView* CenterOnChild::scrollView() const {
    for (engine::Transform* t = transform().parent(); t; t = t->parent())
        if (ScrollView* v = t->sceneObject().getComponent<ScrollView>()) return v;
    return nullptr;
}

void CenterOnChild::start() {
    if (ScrollView* v = scrollView()) {
        hook_ = script::Delegate<void()>([this] { recenter(); });
        v->onDragFinished = v->onDragFinished + hook_;
        // Remembered because a later search could find another view once the object has been moved
        // in the tree; the hook must come off the view it was added to.
        subscribed_ = *v;
    }
}

void CenterOnChild::onDestroy() {
    if (ScrollView* v = subscribed_.get()) v->onDragFinished = v->onDragFinished - hook_;
}

void CenterOnChild::recenter() {
    ScrollView* v = scrollView();
    Panel* p = v ? v->panel() : nullptr;
    if (!p) return;
    const engine::Vector2 cc = p->clipCenter();
    const engine::Vector3 centre = p->transform().transformPoint({cc.x, cc.y, 0});
    engine::SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    const engine::Transform& t = transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        engine::SceneObject& c = t.child(i)->sceneObject();
        if (!c.activeInHierarchy()) continue;
        const float d = (c.transform().position() - centre).sqrMagnitude();
        // World distances are compared squared, which keeps their order without a square root. On
        // a tie the earlier child stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    if (best) centerOn(*best);
}

void CenterOnChild::centerOn(engine::SceneObject& target) {
    ScrollView* v = scrollView();
    Panel* p = v ? v->panel() : nullptr;
    if (!p) return;
    engine::Transform& pt = p->transform();
    const engine::Vector2 cc = p->clipCenter();
    // Both points in panel space; the panel moves by their difference.
    const engine::Vector3 at = pt.inverseTransformPoint(target.transform().position());
    // With the clip centre at (0, 0) and the child at (120, 30), d is (-120, -30); horizontal
    // movement makes it (-120, 0), so a panel at x 50 springs to -70.
    engine::Vector3 d = engine::Vector3(cc.x, cc.y, 0) - at;
    if (v->movement == Movement::Horizontal) d.y = 0;
    if (v->movement == Movement::Vertical) d.x = 0;
    d.z = 0;
    v->currentMomentum = {};
    Spring::begin(p->sceneObject(), pt.localPosition() + d, springStrength);
    centered_ = target;
    // Called once the spring has been started, without waiting for the panel to arrive.
    if (onCenter) onCenter(&target);
}

}  // namespace gui
