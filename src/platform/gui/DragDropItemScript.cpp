// Drag-and-drop item and button colour for scripts.
#include "platform/gui/DragDropItem.h"
#include "platform/gui/GuiScript.h"
#include "platform/script/Registry.h"

namespace gui {

// Registers ButtonColor and DragDropItem as components that scripts can add. The colour and the
// two drag settings are writable, while isDragging and isPressed are read-only because the pointer
// handling owns that state. The drag steps themselves are not offered, so scripts configure and
// watch a drag.
void registerDragDropItem(script::Registry& r) {
    r.cls<ButtonColor>("UI.ButtonColor", "The colour a pressable widget returns to")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&ButtonColor::defaultColor>("defaultColor", "The resting colour")
        .end();
    using D = DragDropItem;
    r.cls<D>("UI.DragDropItem", "An item the pointer drags (or drags a copy of)")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&D::cloneOnDrag>("cloneOnDrag", "Drags a copy and leaves the item")
        .variable<&D::interactable>("interactable", "Whether it can be dragged")
        .readOnly<&D::isDragging>("isDragging", "Whether it is being dragged")
        .readOnly<&D::isPressed>("isPressed", "Whether it is pressed")
        .end();
}

}  // namespace gui
