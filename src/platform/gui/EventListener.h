// Per-object delegate lists for the UI camera's notifications.
#pragma once

#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"
#include "platform/gui/PointerHandler.h"
#include "platform/script/Delegate.h"

namespace gui {

// The six callback shapes: nothing, a boolean, a number, a vector, an object, a key code;
// each receives the listener's object first. A notification counts as handled by the listener
// only when its list has entries, so an object listening for clicks still lets drags bubble
// up to a scroll view above it.
class EventListener : public engine::Component, public PointerHandler {
public:
    using VoidDelegate = script::Delegate<void(engine::SceneObject*)>;
    using BoolDelegate = script::Delegate<void(engine::SceneObject*, bool)>;
    using FloatDelegate = script::Delegate<void(engine::SceneObject*, float)>;
    using VectorDelegate = script::Delegate<void(engine::SceneObject*, engine::Vector2)>;
    using ObjectDelegate = script::Delegate<void(engine::SceneObject*, engine::SceneObject*)>;
    using KeyCodeDelegate = script::Delegate<void(engine::SceneObject*, int)>;

    VoidDelegate onSubmit;
    VoidDelegate onClick;
    VoidDelegate onDragStart;
    VoidDelegate onDragEnd;
    BoolDelegate onHover;
    BoolDelegate onPress;
    BoolDelegate onSelect;
    FloatDelegate onScroll;
    VectorDelegate onDrag;
    ObjectDelegate onDrop;
    KeyCodeDelegate onKey;

    // The listener of `object`, added when it has none.
    static EventListener& get(engine::SceneObject& object);

    PointerEventMask handledEvents() const override;
    void onPointerEvent(const PointerEvent& event) override;
};

}  // namespace gui
