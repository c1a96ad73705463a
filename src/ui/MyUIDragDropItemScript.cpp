// MyUIDragDropItem for scripts: the three drag callbacks and the copy's children switch.
#include "platform/script/Registry.h"
#include "ui/MyUIDragDropItem.h"
#include "ui/UiScript.h"

namespace ui {

// Publishes the drag item's callbacks and its switch as plain fields. prepareCopy passes the
// callbacks on and reads the switch while a copy is being prepared, so scripts set them on the
// source item, and before the drag makes its copy.
void registerMyUIDragDropItem(script::Registry& r) {
    using D = MyUIDragDropItem;
    r.cls<D>("MyUIDragDropItem", "A drag-and-drop item that reports its drag to scripts")
        .base<gui::DragDropItem>()
        .component()
        .addable()
        .variable<&D::On_DragStart>("On_DragStart", "f(Vector3 touch position) as a drag starts")
        .variable<&D::On_Drag>("On_Drag", "f(Vector2 delta) after each drag move")
        .variable<&D::On_DragEnd>("On_DragEnd", "f(Vector3 touch position) as a drag ends")
        .variable<&D::hideChildWhenClone>("hideChildWhenClone",
                                          "A dragged copy shows none of its children")
        .end();
}

}  // namespace ui
