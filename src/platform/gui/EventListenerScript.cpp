// Event listener for scripts, with its six callback types.
#include <stdexcept>

#include "platform/gui/EventListener.h"
#include "platform/gui/GuiScript.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Gives scripts the EventListener component, its delegate lists and named types for the callback
// signatures. Get wraps the reference-taking EventListener::get: a null object raises
// std::invalid_argument, as there is nothing to search or add to, and otherwise the result is a
// listener, added if the object had none.
EventListener* get(engine::SceneObject* o) {
    if (!o) throw std::invalid_argument("EventListener.Get needs an object");
    return &EventListener::get(*o);
}

}  // namespace

// The signatures registered below repeat the delegate aliases in EventListener by hand, so a
// change to an alias needs the same change here.
void registerEventListener(script::Registry& r) {
    using L = EventListener;
    r.cls<L>("UI.EventListener", "Delegate lists for the UI camera's notifications of one object")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&L::onSubmit>("onSubmit", "Return while selected")
        .variable<&L::onClick>("onClick", "Press and release without a drag")
        .variable<&L::onDragStart>("onDragStart", "A drag of the object starts")
        .variable<&L::onDragEnd>("onDragEnd", "A drag of the object ends")
        .variable<&L::onHover>("onHover", "The mouse comes over (true) or leaves (false)")
        .variable<&L::onPress>("onPress", "Pressed (true) or released (false)")
        .variable<&L::onSelect>("onSelect", "Selected by a press")
        .variable<&L::onScroll>("onScroll", "Mouse wheel over the object")
        .variable<&L::onDrag>("onDrag", "Drag motion in pixels")
        .variable<&L::onDrop>("onDrop", "Another object dropped on this one")
        .variable<&L::onKey>("onKey", "A key while selected")
        .function<&get>("Get", "The listener of an object (added when missing)")
        .end();
    // Nested callback types go in after their class's table exists.
    r.callbackType<void(engine::SceneObject*)>("UI.EventListener.VoidDelegate", "(go)");
    // Shared by onHover, onPress and onSelect.
    r.callbackType<void(engine::SceneObject*, bool)>("UI.EventListener.BoolDelegate",
                                                     "(go, state)");
    // For onScroll, which gets only the vertical part of the event's delta.
    r.callbackType<void(engine::SceneObject*, float)>("UI.EventListener.FloatDelegate",
                                                      "(go, delta)");
    r.callbackType<void(engine::SceneObject*, engine::Vector2)>("UI.EventListener.VectorDelegate",
                                                                "(go, delta)");
    // For onDrop: the listener's own object comes first, the event's other object second.
    r.callbackType<void(engine::SceneObject*, engine::SceneObject*)>(
        "UI.EventListener.ObjectDelegate", "(go, other)");
    // The key is a plain int because onPointerEvent casts the event's key before calling onKey.
    r.callbackType<void(engine::SceneObject*, int)>("UI.EventListener.KeyCodeDelegate",
                                                    "(go, key)");
}

}  // namespace gui
