// The events of the engine's GUI passes: what one call of Component::onGUI is answering.
#pragma once

#include <cstdint>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Vector2.h"

namespace engine {

class Component;

// Each frame's GUI phase runs, for every input event of the frame in arrival order, a layout
// pass followed by that event's pass, and then a last layout pass and the repaint pass. Every
// component overriding onGUI is called once per pass.
enum class GuiEventType : std::uint8_t {
    mouseDown,
    mouseUp,
    mouseMove,  // the mouse moved with no button held
    mouseDrag,  // the mouse moved with a button held
    keyDown,
    keyUp,
    scrollWheel,
    layout,
    repaint,
    used,  // a handler took the event (GuiEvent::use); later handlers see this
};

struct GuiEvent {
    GuiEventType type = GuiEventType::repaint;
    // Mouse events: the button (0 primary, 1 secondary, 2 middle) and the pointer's position in
    // GUI space (pixels from the screen's top-left corner, y growing downwards). Every event
    // carries the pointer position it happened at.
    int button = 0;
    Vector2 mousePosition;
    Vector2 delta;  // motion of drag / move events, wheel amount of scroll events
    // Key events: the key, or KeyCode::None for a typed character without a key of its own.
    KeyCode keyCode = KeyCode::None;
    char32_t character = 0;  // the typed code point, 0 for none
    bool shift = false;
    bool control = false;
    bool alt = false;

    // Button and motion events (not the wheel).
    bool isMouse() const {
        return type == GuiEventType::mouseDown || type == GuiEventType::mouseUp ||
               type == GuiEventType::mouseMove || type == GuiEventType::mouseDrag;
    }
    bool isKey() const { return type == GuiEventType::keyDown || type == GuiEventType::keyUp; }
    // Marks the event taken: the handlers called after this one see `used`.
    void use() { type = GuiEventType::used; }
};

// Told about every GUI pass (the immediate-mode GUI keeps its layout and draw state this way).
// Engine::addGuiPassObserver; main thread.
class GuiPassObserver {
public:
    virtual ~GuiPassObserver() = default;
    // Before the first pass of a frame's GUI phase and after its last.
    virtual void beginGuiFrame() {}
    virtual void endGuiFrame() {}
    // Around each component's onGUI call of one pass. endPass also runs when onGUI threw.
    virtual void beginPass(Component& /*component*/, GuiEvent& /*event*/) {}
    virtual void endPass(Component& /*component*/, GuiEvent& /*event*/) {}
};

}  // namespace engine
