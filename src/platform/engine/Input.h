// Per-frame input state: keys, mouse buttons and position, touches and acceleration.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/InputDriver.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    // Movement since the previous frame (zero in the frame the touch began).
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class MouseButton : int { Left = 0, Right = 1, Middle = 2 };

// One change of the frame as it arrived, in order (the GUI passes replay them one by one).
struct InputEvent {
    enum class Kind : std::uint8_t { keyDown, keyUp, mouseDown, mouseUp, mouseMove, scroll, text };
    Kind kind = Kind::keyDown;
    KeyCode key = KeyCode::None;
    int button = 0;
    char32_t character = 0;  // text events
    Vector2 position;        // the mouse position when it arrived (screen pixels)
    Vector2 delta;           // motion of mouse moves, amount of scrolls
};

// Queries are "this frame": the ...Down / ...Up forms are true only in the frame the change
// arrived. The engine calls update() (or beginFrame() and feeds events itself) once at the start
// of every frame; the event methods are for drivers.
class Input {
public:
    static constexpr int kMouseButtons = 5;

    // Clears the per-frame flags, then lets the driver (if any) feed this frame's events.
    void update(std::int64_t frame);
    // Per-frame flags off; touches that ended or were cancelled go away, the others become
    // Stationary with zero delta until they move again.
    void beginFrame();
    void setDriver(std::shared_ptr<InputDriver> driver) { driver_ = std::move(driver); }
    InputDriver* driver() const { return driver_.get(); }
    // Back to nothing pressed, no touches, zero position and scroll.
    void reset();

    // --- queries -------------------------------------------------------------------------
    bool getKey(KeyCode key) const { return has(key, kHeld); }
    bool getKeyDown(KeyCode key) const { return has(key, kDown); }
    bool getKeyUp(KeyCode key) const { return has(key, kUp); }
    bool getMouseButton(int button) const { return has(button, kHeld); }
    bool getMouseButtonDown(int button) const { return has(button, kDown); }
    bool getMouseButtonUp(int button) const { return has(button, kUp); }
    bool getMouseButton(MouseButton b) const { return getMouseButton(int(b)); }
    bool getMouseButtonDown(MouseButton b) const { return getMouseButtonDown(int(b)); }
    bool getMouseButtonUp(MouseButton b) const { return getMouseButtonUp(int(b)); }
    // Any key or mouse button held / gone down this frame.
    bool anyKey() const { return heldCount_ > 0; }
    bool anyKeyDown() const { return downThisFrame_; }
    // Screen pixels, origin bottom-left.
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseScrollDelta() const { return scrollDelta_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Touches in the order their fingers went down; throws std::out_of_range past touchCount().
    const Touch& getTouch(int index) const { return touches_.at(index).touch; }
    std::vector<Touch> touches() const;
    // Device acceleration in g; a phone lying face up reads (0, 0, -1).
    Vector3 acceleration() const { return acceleration_; }
    // This frame's key, mouse-button, mouse-motion, scroll and text events in arrival order
    // (repeated presses of a held key or button and moves to the same place make none).
    const std::vector<InputEvent>& events() const { return events_; }

    // --- events (drivers and tests) --------------------------------------------------------
    void pressKey(KeyCode key);
    void releaseKey(KeyCode key);
    void pressMouseButton(int button);
    void releaseMouseButton(int button);
    void setMousePosition(Vector2 p);
    void addScroll(Vector2 delta);
    // Typed text (UTF-8): one text event per code point; no key changes state.
    void typeText(std::string_view utf8);
    // A begin for a finger that is still down is taken as a move of it.
    void touchBegin(int fingerId, Vector2 position);
    void touchMove(int fingerId, Vector2 position);
    // A touch that ends in the frame it began is reported as Began now and Ended next frame,
    // so every touch is seen in both phases. Unknown fingers are ignored.
    void touchEnd(int fingerId, Vector2 position);
    void touchCancel(int fingerId);
    void setAcceleration(Vector3 a) { acceleration_ = a; }

private:
    enum Flag : std::uint8_t { kHeld = 1, kDown = 2, kUp = 4 };
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    struct TouchState {
        Touch touch;
        bool endPending = false;
        TouchPhase pendingPhase = TouchPhase::Ended;
        Vector2 pendingPosition;
    };

    bool has(KeyCode key, std::uint8_t f) const {
        int i = static_cast<int>(key);
        return i > 0 && i < kKeys && (keys_[i] & f);
    }
    bool has(int button, std::uint8_t f) const {
        return button >= 0 && button < kMouseButtons && (buttons_[button] & f);
    }
    void press(std::uint8_t& state);
    void release(std::uint8_t& state);
    TouchState* activeTouch(int fingerId);
    void finishTouch(int fingerId, Vector2 position, TouchPhase phase, bool movePosition);

    std::array<std::uint8_t, kKeys> keys_{};
    std::array<std::uint8_t, kMouseButtons> buttons_{};
    int heldCount_ = 0;
    bool downThisFrame_ = false;
    Vector2 mousePosition_;
    Vector2 scrollDelta_;
    Vector3 acceleration_{0.0f, 0.0f, -1.0f};
    std::vector<TouchState> touches_;
    std::shared_ptr<InputDriver> driver_;
    std::vector<InputEvent> events_;
};

}  // namespace engine
