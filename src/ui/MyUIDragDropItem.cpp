// MyUIDragDropItem: the callbacks around the toolkit's drag steps, and what a copy inherits.
#include "ui/MyUIDragDropItem.h"

#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace ui {

// Wraps the toolkit's drag steps with script callbacks. Start and end are reported before the base
// class acts, and a move after it. When a copy is dragged, prepareCopy hands it the callbacks, so
// the copy reports in place of its source. A missing touch is reported as the zero vector.
engine::Vector3 MyUIDragDropItem::touchPosition() const {
    const gui::TouchState* t = touch();
    return t ? engine::Vector3(t->position, 0.0f) : engine::Vector3::zero();
}

void MyUIDragDropItem::onDragDropStart() {
    if (On_DragStart) On_DragStart(touchPosition());
    DragDropItem::onDragDropStart();
}

void MyUIDragDropItem::onDragDropMove(engine::Vector2 pixelDelta, engine::Vector3 worldDelta) {
    DragDropItem::onDragDropMove(pixelDelta, worldDelta);
    if (On_Drag) On_Drag(pixelDelta);
}

void MyUIDragDropItem::onDragDropEnd() {
    if (On_DragEnd) On_DragEnd(touchPosition());
    DragDropItem::onDragDropEnd();
}

void MyUIDragDropItem::prepareCopy(gui::DragDropItem& copy) {
    auto* mine = dynamic_cast<MyUIDragDropItem*>(&copy);
    if (!mine) return;
    mine->On_DragStart = On_DragStart;
    mine->On_Drag = On_Drag;
    mine->On_DragEnd = On_DragEnd;
    if (!hideChildWhenClone) return;
    // The children are gathered before the first is switched off, so the walk does not depend on
    // the child list staying unchanged meanwhile.
    std::vector<engine::SceneObject*> children;
    engine::Transform& t = copy.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) children.push_back(&t.child(i)->sceneObject());
    for (engine::SceneObject* c : children) c->setActive(false);
}

}  // namespace ui
