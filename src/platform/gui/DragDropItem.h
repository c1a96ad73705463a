// An item the pointer can pick up and drag (or drag a copy of), and the colour a button keeps.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/gui/PointerHandler.h"
#include "platform/gui/UiCamera.h"

namespace gui {

// The colour a pressable widget returns to; copies of dragged items take it over.
class ButtonColor : public engine::Component {
public:
    engine::Color defaultColor = engine::Color::white();
};

// Routing: a drag start of the item runs startDragging; while dragging each drag moves the item
// (onDragDropMove) and the release ends it (onDragDropEnd). The four steps are virtual so
// framework items can add to them. While an item is being dragged its hit box is off, so the
// release drops it on whatever lies beneath.
class DragDropItem : public engine::Component, public PointerHandler {
public:
    bool cloneOnDrag = false;
    bool interactable = true;

    bool isPressed() const { return pressed_; }
    bool isDragging() const { return dragging_; }
    // The touch that holds the item (nullptr when none) and the camera routing it.
    TouchState* touch() const;
    UiCamera* camera() const { return camera_.get(); }
    // Copies made by clone-on-drag remember that they are copies; their end step removes them.
    bool isCopy() const { return copy_; }

    // The start of dragging: refused when not interactable or already dragging; without
    // clone-on-drag the item itself is dragged, with it a copy under the same parent takes
    // the touch over (pressed, dragged and current objects point at the copy).
    virtual void startDragging();
    virtual void onDragDropStart();
    virtual void onDragDropMove(engine::Vector2 pixelDelta, engine::Vector3 worldDelta);
    virtual void onDragDropEnd();

    PointerEventMask handledEvents() const override;
    void onPointerEvent(const PointerEvent& event) override;

protected:
    // Takes over a touch for a copy: pressed, dragging, the same touch and camera.
    void adopt(int touchId, UiCamera* camera);
    // Clone-on-drag: called on the original with the copy's item once the copy holds the
    // touch, before the copy's drag-drop start runs.
    virtual void prepareCopy(DragDropItem& /*copy*/) {}
    void setHitBoxEnabled(bool on);

private:
    // The touch is looked up by id each time: the camera may go, and its list may change.
    engine::Ref<UiCamera> camera_;
    int touchId_ = 0;
    bool hasTouch_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    bool copy_ = false;
};

}  // namespace gui
