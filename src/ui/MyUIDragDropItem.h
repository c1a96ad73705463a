// A drag-and-drop item that reports its drag to script callbacks (through its copy when it
// drags a copy).
#pragma once

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/DragDropItem.h"
#include "platform/script/Delegate.h"

namespace ui {

class MyUIDragDropItem : public gui::DragDropItem {
public:
    script::Delegate<void(engine::Vector3)> On_DragStart;  // the touch's screen position, z = 0
    script::Delegate<void(engine::Vector2)> On_Drag;       // the drag delta in pixels
    script::Delegate<void(engine::Vector3)> On_DragEnd;
    bool hideChildWhenClone = false;

    MyUIDragDropItem() = default;
    MyUIDragDropItem(const MyUIDragDropItem& other)
        : DragDropItem(other),
          On_DragStart(other.On_DragStart),
          On_Drag(other.On_Drag),
          On_DragEnd(other.On_DragEnd),
          hideChildWhenClone(other.hideChildWhenClone) {}

    void onDragDropStart() override;
    void onDragDropMove(engine::Vector2 pixelDelta, engine::Vector3 worldDelta) override;
    void onDragDropEnd() override;

protected:
    void prepareCopy(gui::DragDropItem& copy) override;

private:
    engine::Vector3 touchPosition() const;
};

}  // namespace ui
