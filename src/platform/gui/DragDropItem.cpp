// Drag-and-drop item steps.
#include "platform/gui/DragDropItem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/HitBox.h"
#include "platform/gui/Widget.h"

namespace gui {

// Turns press and drag notifications into picking up, moving and dropping an item or a copy of it.
// A press records the camera and touch id, from which touch() later looks the touch up; a drag
// start then drags the item itself or hands the touch to a clone through adopt. Moves and the end
// step run only while dragging_ is set, so after a refused start the rest of the gesture does
// nothing here.
PointerEventMask DragDropItem::handledEvents() const {
    return eventBit(PointerEventKind::Press) | eventBit(PointerEventKind::DragStart) |
           eventBit(PointerEventKind::Drag) | eventBit(PointerEventKind::DragEnd);
}

void DragDropItem::onPointerEvent(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEventKind::Press:
            pressed_ = e.state;
            if (e.state) {
                camera_ = e.camera;
                hasTouch_ = e.camera != nullptr;
                touchId_ = e.touchId;
            }
            break;
        case PointerEventKind::DragStart:
            startDragging();
            break;
        case PointerEventKind::Drag:
            if (dragging_) onDragDropMove(e.delta, e.worldDelta);
            break;
        case PointerEventKind::DragEnd:
            if (dragging_) onDragDropEnd();
            break;
        default:
            break;
    }
}

void DragDropItem::setHitBoxEnabled(bool on) {
    if (HitBox* box = sceneObject().getComponent<HitBox>()) box->setEnabled(on);
}

TouchState* DragDropItem::touch() const {
    UiCamera* c = camera_.get();
    return c && hasTouch_ ? c->findTouch(touchId_) : nullptr;
}

// Sets dragging_ directly rather than through startDragging: the copy may have cloneOnDrag set
// too, and a drag start reaching it is now refused instead of cloning again.
void DragDropItem::adopt(int touchId, UiCamera* c) {
    touchId_ = touchId;
    hasTouch_ = c != nullptr;
    camera_ = c;
    pressed_ = true;
    dragging_ = true;
    copy_ = true;
}

void DragDropItem::startDragging() {
    if (!interactable || dragging_) return;
    if (!cloneOnDrag) {
        dragging_ = true;
        onDragDropStart();
        return;
    }
    pressed_ = false;
    engine::SceneObject& self = sceneObject();
    engine::Transform* parent = transform().parent();
    engine::SceneObject& copy =
        parent ? addChild(parent->sceneObject(), &self) : engine().instantiate(self);
    copy.transform().setLocalPosition(transform().localPosition());
    copy.transform().setLocalRotation(transform().localRotation());
    copy.transform().setLocalScale(transform().localScale());
    if (ButtonColor* colour = copy.getComponent<ButtonColor>())
        if (const ButtonColor* mine = self.getComponent<ButtonColor>())
            colour->defaultColor = mine->defaultColor;
    // The touch is redirected only if it still presses this object; from here on it refers to the
    // copy.
    if (TouchState* t = touch(); t && t->pressed.get() == &self)
        t->current = t->pressed = t->dragged = t->last = copy;
    if (DragDropItem* item = copy.getComponent<DragDropItem>()) {
        item->adopt(touchId_, camera_.get());
        prepareCopy(*item);
        item->onDragDropStart();
    }
    // The copy holds the touch now, so touch() must give nullptr here. camera_ stays set because
    // the notifications below go through it.
    hasTouch_ = false;
    if (UiCamera* c = camera_.get()) {
        PointerEvent release;
        release.kind = PointerEventKind::Press;
        c->notify(&self, release);
        release.kind = PointerEventKind::Hover;
        c->notify(&self, release);
    }
}

void DragDropItem::onDragDropStart() {
    setHitBoxEnabled(false);
    // The shift is relative so that the end step can undo it: depth 5 becomes 105, then 5 again.
    if (Widget* w = sceneObject().getComponent<Widget>()) w->setDepth(w->depth() + 100);
}

void DragDropItem::onDragDropMove(engine::Vector2, engine::Vector3 worldDelta) {
    transform().setPosition(transform().position() + worldDelta);
}

void DragDropItem::onDragDropEnd() {
    // An override has to call this base step, or dragging_ stays set and startDragging refuses
    // every later drag.
    dragging_ = false;
    pressed_ = false;
    setHitBoxEnabled(true);
    if (Widget* w = sceneObject().getComponent<Widget>()) w->setDepth(w->depth() - 100);
    if (copy_) engine().destroy(sceneObject());
    hasTouch_ = false;
}

}  // namespace gui
