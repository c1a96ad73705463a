// Forwarding of item presses and drags to their scroll view.
#include "platform/gui/ScrollDragRelay.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace gui {

// Lets a press or drag on an item move the scroll view around it. The target is the assigned view
// or else the nearest one above, searched from the parent and then remembered in scrollView.
ScrollView* ScrollDragRelay::target() {
    if (!scrollView) {
        for (engine::Transform* t = transform().parent(); t; t = t->parent())
            if (ScrollView* v = t->sceneObject().getComponent<ScrollView>()) {
                scrollView = *v;
                break;
            }
    }
    return scrollView.get();
}

PointerEventMask ScrollDragRelay::handledEvents() const {
    return eventBit(PointerEventKind::Press) | eventBit(PointerEventKind::DragStart) |
           eventBit(PointerEventKind::Drag) | eventBit(PointerEventKind::DragEnd);
}

void ScrollDragRelay::onPointerEvent(const PointerEvent& e) {
    // A disabled or inactive view gets nothing, and the event is dropped.
    if (ScrollView* v = target(); v && v->isActiveAndEnabled()) v->onPointerEvent(e);
}

}  // namespace gui
