// Event listener dispatch.
#include "platform/gui/EventListener.h"

namespace gui {

// Routes the notifications of one object to its delegate lists. handledEvents builds the mask from
// the lists that have entries at the time of the call, so adding or removing a callback changes
// what the object claims. onPointerEvent picks the list by event kind and passes the object, then
// whatever part of the event that list takes. get reuses an existing listener, so callers share
// one set of lists.
EventListener& EventListener::get(engine::SceneObject& object) {
    if (EventListener* l = object.getComponent<EventListener>()) return *l;
    return object.addComponent<EventListener>();
}

PointerEventMask EventListener::handledEvents() const {
    PointerEventMask m = 0;
    auto add = [&m](bool has, PointerEventKind k) {
        if (has) m |= eventBit(k);
    };
    add(!onSubmit.empty(), PointerEventKind::Submit);
    add(!onClick.empty(), PointerEventKind::Click);
    add(!onDragStart.empty(), PointerEventKind::DragStart);
    add(!onDragEnd.empty(), PointerEventKind::DragEnd);
    add(!onHover.empty(), PointerEventKind::Hover);
    // A press serves two lists, so entries in either are enough to claim it.
    add(!onPress.empty() || !onSelect.empty(), PointerEventKind::Press);
    add(!onScroll.empty(), PointerEventKind::Scroll);
    add(!onDrag.empty(), PointerEventKind::Drag);
    add(!onDrop.empty(), PointerEventKind::Drop);
    add(!onKey.empty(), PointerEventKind::Key);
    return m;
}

void EventListener::onPointerEvent(const PointerEvent& e) {
    engine::SceneObject* self = &sceneObject();
    switch (e.kind) {
        case PointerEventKind::Submit:
            onSubmit(self);
            break;
        case PointerEventKind::Click:
            onClick(self);
            break;
        case PointerEventKind::DragStart:
            onDragStart(self);
            break;
        case PointerEventKind::DragEnd:
            onDragEnd(self);
            break;
        case PointerEventKind::Hover:
            onHover(self, e.state);
            break;
        case PointerEventKind::Press:
            onPress(self, e.state);
            // Selection follows a press only: a release calls onPress with false and leaves
            // onSelect alone, so its flag is true on each call from here.
            if (e.state) onSelect(self, true);
            break;
        case PointerEventKind::Scroll:
            onScroll(self, e.delta.y);
            break;
        case PointerEventKind::Drag:
            onDrag(self, e.delta);
            break;
        case PointerEventKind::Drop:
            onDrop(self, e.other);
            break;
        case PointerEventKind::Key:
            onKey(self, static_cast<int>(e.key));
            break;
        default:
            break;
    }
}

}  // namespace gui
