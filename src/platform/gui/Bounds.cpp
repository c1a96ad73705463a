// Relative bounds, next free depth and child creation. The walks recurse over the transform
// tree directly so a per-frame measurement allocates nothing.
#include "platform/gui/Bounds.h"

#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Transform.h"

namespace gui {

namespace {

// Measures widgets and prepares children by recursing over the transform tree. For bounds, a walk
// carries the target space's matrix and one growing box from object to object, taking each
// widget's corners straight from its local space into the target space. For depths, the best value
// so far is passed down and returned. Child creation resets the local placement once the parent is
// set.
struct BoundsWalk {
    const engine::Matrix4x4& toRelative;
    bool includeInactive;
    Bounds box{};
    bool any = false;

    void add(const Widget& w) {
        const engine::Matrix4x4 m = toRelative * w.transform().localToWorldMatrix();
        for (const engine::Vector3& c : w.localCorners()) {
            const engine::Vector3 p = m.multiplyPoint3x4(c);
            // The first corner replaces the default box instead of growing it; otherwise corners
            // from x 10 to 20 would give a box from 0 to 20.
            if (!any) {
                box.min = box.max = p;
                any = true;
            } else {
                box.encapsulate(p);
            }
        }
    }

    void visit(const engine::SceneObject& o, bool self) {
        // An inactive object ends the walk for its whole subtree. A disabled widget is only left
        // out itself, even with includeInactive, and its children are still visited.
        if (!includeInactive && !o.activeInHierarchy()) return;
        if (self)
            if (const Widget* w = o.getComponent<Widget>(); w && w->enabled()) add(*w);
        const engine::Transform& t = o.transform();
        for (std::size_t i = 0; i < t.childCount(); ++i) visit(t.child(i)->sceneObject(), true);
    }
};

int maxDepth(const engine::SceneObject& o, int best) {
    if (const Widget* w = o.getComponent<Widget>()) best = std::max(best, w->depth());
    const engine::Transform& t = o.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i)
        best = maxDepth(t.child(i)->sceneObject(), best);
    return best;
}

}  // namespace

Bounds relativeBounds(const engine::Transform& relativeTo, const engine::SceneObject& root,
                      bool includeInactive, bool includeRoot) {
    // The walk holds the matrix by reference; brace initialisation keeps a matrix returned by
    // value alive as long as the walk, which initialising with parentheses would not.
    BoundsWalk walk{relativeTo.worldToLocalMatrix(), includeInactive};
    walk.visit(root, includeRoot);
    return walk.any ? walk.box : Bounds{};
}

int nextDepth(const engine::SceneObject& root) {
    // The smallest int marks "no widget", so negative depths still count: a single widget at -5
    // gives -4, not 0. Disabled and inactive widgets are counted too.
    const int best = maxDepth(root, std::numeric_limits<int>::min());
    return best == std::numeric_limits<int>::min() ? 0 : best + 1;
}

engine::SceneObject& addChild(engine::SceneObject& parent,
                              const engine::SceneObject* templateObject) {
    engine::Engine& e = parent.engine();
    engine::SceneObject& child = templateObject
                                     ? e.instantiate(*templateObject, &parent.transform())
                                     : e.createObject("Child");
    if (templateObject)
        child.setName(templateObject->name());
    else
        child.transform().setParent(&parent.transform(), false);
    engine::Transform& t = child.transform();
    t.setLocalPosition(engine::Vector3::zero());
    t.setLocalRotation(engine::Quaternion::identity());
    t.setLocalScale(engine::Vector3::one());
    child.setLayer(parent.layer());
    return child;
}

}  // namespace gui
