// The notifications the UI camera routes, and the interface of components that take them.
#pragma once

#include <cstdint>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace engine {
class SceneObject;
}

namespace gui {

class UiCamera;

enum class PointerEventKind : std::uint8_t {
    Press,      // state: pressed (true) or released (false)
    Click,      // press and release on one object without a drag
    Hover,      // state: the pointer came over (true) or left (false); mouse only
    DragStart,  // the pressed object starts being dragged
    Drag,       // delta: pointer motion in pixels; worldDelta: the same in world units
    DragEnd,
    Drop,  // other: the dragged object, released over this one
    Submit,
    Key,     // key: a key pressed while this object was the selected one
    Scroll,  // delta.y: mouse wheel motion over this object
    Count
};

using PointerEventMask = std::uint16_t;
constexpr PointerEventMask eventBit(PointerEventKind k) {
    return PointerEventMask(1u << static_cast<unsigned>(k));
}

struct PointerEvent {
    PointerEventKind kind = PointerEventKind::Press;
    bool state = false;
    engine::Vector2 position;  // screen pixels, origin bottom-left
    engine::Vector2 delta;
    engine::Vector3 worldDelta;
    engine::SceneObject* other = nullptr;
    engine::KeyCode key = engine::KeyCode::None;
    int touchId = 0;  // finger id, or -1 - button for the mouse
    UiCamera* camera = nullptr;
};

// Components that take pointer notifications derive from this as well as from Component. The
// camera sends a notification to the hit object's components whose mask holds it; when none
// does, it tries the parent, and so on up.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual PointerEventMask handledEvents() const = 0;
    virtual void onPointerEvent(const PointerEvent& event) = 0;
};

}  // namespace gui
